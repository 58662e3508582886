// A sheet rename carried into PivotTable sources and PivotChart links: the
// sources and links that name the sheet follow it, others stay as they were.
#include <gtest/gtest.h>

#include "model/chart.h"
#include "model/pivot_table.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pivot/pivot_rename.h"

namespace tabloom::pivot {
namespace {

TEST(PivotRename, SourcesAndChartLinksFollowTheRenamedSheet) {
  model::Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  wb.push_sheet(model::Sheet("Report"));
  model::Sheet& report = *wb.sheet_mut(1);
  // Sheet prefixes are matched without regard to case or quotes; a name without a prefix and a
  // bare range must not be touched.
  const char* sources[] = {"Data!$A$1:$D$9", "'data'!$A$1:$B$2", "Other!$A$1:$B$2", "Sales", "$A$1:$B$2"};
  for (const char* s : sources) {
    model::PivotTable p;
    p.source = s;
    report.pivots.push_back(p);
  }
  model::Chart linked;
  linked.pivot = "Report!PivotTable1";
  model::Chart other;
  other.pivot = "Data!PivotTable1";
  wb.sheet_mut(0)->charts = {linked, other};

  // Only the stored texts are rewritten, as the sheets themselves keep their names here. "DATA"
  // still finds Data and 'data', and the space in the new name calls for quotes.
  rename_sheet_in_pivots(wb, "DATA", "Q1 Data");
  // Summary needs no quotes. The first chart follows this call and the second one the call before
  // it, so each link changes once.
  rename_sheet_in_pivots(wb, "Report", "Summary");
  const std::vector<model::PivotTable>& pivots = wb.sheet(1)->pivots;
  EXPECT_EQ(pivots[0].source, "'Q1 Data'!$A$1:$D$9");
  EXPECT_EQ(pivots[1].source, "'Q1 Data'!$A$1:$B$2");
  EXPECT_EQ(pivots[2].source, "Other!$A$1:$B$2");
  EXPECT_EQ(pivots[3].source, "Sales");
  EXPECT_EQ(pivots[4].source, "$A$1:$B$2");
  EXPECT_EQ(wb.sheet(0)->charts[0].pivot, std::optional<std::string>("Summary!PivotTable1"));
  EXPECT_EQ(wb.sheet(0)->charts[1].pivot, std::optional<std::string>("'Q1 Data'!PivotTable1"));
}

}  // namespace
}  // namespace tabloom::pivot
