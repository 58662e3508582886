// Every sheet-feature record a Sheet holds (tables, filters, drawings,
// charts, comments, validations, conditional formats, PivotTables,
// protection, page setup), for code that works on all of them at once.
// model/sheet.h declares the larger ones only; code that reads one of them
// includes its own header.
#pragma once

#include "model/autofilter.h"
#include "model/cell_picture.h"
#include "model/chart.h"
#include "model/comment.h"
#include "model/cond_format.h"
#include "model/drawing.h"
#include "model/hyperlink.h"
#include "model/pivot_table.h"
#include "model/print_settings.h"
#include "model/shared.h"
#include "model/shared_cell_map.h"
#include "model/sheet_protection.h"
#include "model/sparkline.h"
#include "model/table.h"
#include "model/validation.h"
