// Sheet insertion, moves and copies, renames and deletions, with the scopes
// of defined names, object ids, ink keys and references kept in step.
#include "engine/structure/internal/sheet_edits.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/unicode.h"
#include "engine/data/query/internal/query.h"
#include "engine/internal/args.h"
#include "engine/structure/internal/ref_sites.h"
#include "formula/adjust.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/chart.h"
#include "model/pivot_table.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"
#include "pivot/pivot_rename.h"

namespace tabloom::engine {

namespace {

// Undoes the quoting of a sheet name written before "!".
std::string unquote_sheet(std::string_view text) {
  // Quotes come off only when both ends carry one, so a lone apostrophe or a bare name is returned
  // as it stands.
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    std::string out;
    const std::string_view inner = text.substr(1, text.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
      out += inner[i];
      // The first apostrophe of a doubled pair is already copied, so the second is stepped over:
      // 'Bob''s' gives Bob's.
      if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
    }
    return out;
  }
  return std::string(text);
}

// The inverse of unquote_sheet. Quoting without looking at the name spares a test of which names
// need it, and inner apostrophes are doubled so that the name reads back unchanged: Bob's becomes
// 'Bob''s'.
std::string quoted_always(std::string_view name) {
  std::string out = "'";
  for (char c : name) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Leading bytes of `text` holding at most `n` code points.
std::string first_code_points(std::string_view text, std::size_t n) {
  std::size_t i = 0, seen = 0;
  while (i < text.size() && seen < n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++seen;
  }
  return std::string(text.substr(0, i));
}

// Shifts the sheet indexes held by scoped names to make room for a sheet at `position`. With an
// insertion at 1, scope 1 becomes 2 and scope 0 stays; names without a scope belong to no sheet
// and are left alone. A name already meant for the new sheet must be added after this call, or it
// would be shifted too.
void scope_after_insert(model::Workbook& wb, std::uint64_t position) {
  for (model::DefinedName& n : wb.names) {
    if (n.scope && *n.scope >= position) ++*n.scope;
  }
}

// The clone of a sheet for a copy: new identity, no tables, new object ids
// and ink keys, so nothing of it collides with the rest of the workbook.
CommandResult<model::Sheet> clone_for_copy(const model::Workbook& wb, const model::Sheet& source,
                                           std::string name) {
  model::Sheet clone = source;
  clone.renew_identity();
  clone.name = std::move(name);
  clone.tables.clear();
  // PivotTables kept as read stay with the original sheet.
  clone.kept_pivots.clear();
  // Keys are gathered from the whole workbook, the source sheet included, since the clone starts
  // with the same keys as its source.
  std::set<std::string> keys;
  for (std::size_t i = 0; i < wb.sheet_count(); ++i) {
    for (const model::Shape& s : wb.sheet(i)->shapes)
      keys.insert(s.ink && s.ink->key ? *s.ink->key : std::string());
  }
  for (model::Shape& s : clone.shapes) {
    if (!s.ink) continue;
    std::string key =
        model::ink_guid_unused([&](std::string_view k) { return keys.count(std::string(k)) != 0; });
    // Each new key joins the set at once, so two ink shapes of the clone cannot be given the same
    // one.
    keys.insert(key);
    s.ink->key = std::move(key);
  }
  core::Result<std::uint32_t> first = wb.next_object_id();
  if (!first.ok()) return CommandError::failed(first.error());
  // The counter is 64 bits wide so that it can step past the last 32-bit id without wrapping to 0.
  // After 0xFFFFFFFF is handed out it holds 0x100000000, and the next renumber call reports
  // failure.
  std::uint64_t next = first.value();
  auto renumber = [&](std::uint32_t& id) -> bool {
    if (next > 0xFFFFFFFFull) return false;
    id = static_cast<std::uint32_t>(next++);
    return true;
  };
  // One counter runs through all four kinds of object, so their ids differ from each other as
  // well. Once a call fails, the short-circuit stops further numbering and the clone is given up
  // below.
  bool ok = true;
  for (model::Chart& c : clone.charts) ok = ok && renumber(c.id);
  for (model::Image& i : clone.images) ok = ok && renumber(i.id);
  for (model::Shape& s : clone.shapes) ok = ok && renumber(s.id);
  for (model::Slicer& s : clone.slicers) ok = ok && renumber(s.id);
  if (!clone.pivots.empty()) {
    core::Result<std::uint32_t> pivot_first = model::next_pivot_id(wb);
    if (!pivot_first.ok()) return CommandError::failed(pivot_first.error());
    // PivotTable ids have a starting point of their own. Taking the larger value keeps them clear
    // of the ids just given to the clone's objects: if `next` is 12 and the pivot start is 5,
    // numbering goes on from 12.
    next = std::max<std::uint64_t>(next, pivot_first.value());
    for (model::PivotTable& p : clone.pivots) ok = ok && renumber(p.id);
  }
  if (!ok) return CommandError::failed("The workbook holds too many objects to copy this sheet.");
  return clone;
}

std::optional<formula::Expr> parse_name_formula(std::string_view text) {
  formula::ParseResult<formula::Expr> tree = formula::parse_formula(text);
  if (!tree.ok()) return std::nullopt;
  return std::move(tree).value();
}

}  // namespace

std::string copy_sheet_name(const model::Workbook& workbook, std::string_view source) {
  for (std::uint64_t k = 2;; ++k) {
    const std::string suffix = " (" + std::to_string(k) + ")";
    // The suffix is ASCII, so its byte count is its character count. " (2)" leaves 27 code points
    // for the base and " (10)" leaves 26, which keeps the whole within 31.
    std::string base = first_code_points(source, suffix.size() >= 31 ? 0 : 31 - suffix.size());
    while (!base.empty() && (base.back() == ' ' || base.back() == '\t')) base.pop_back();
    std::string candidate = base + suffix;
    if (!workbook.sheet_index_by_name(candidate)) return candidate;
  }
}

std::optional<std::string> link_target_sheet(std::string_view target) {
  const std::size_t hash = target.find('#');
  const std::string_view rest = hash == std::string_view::npos ? target : target.substr(hash + 1);
  // The last "!" is the separator, because a quoted sheet name may hold one itself: in
  // "#'Q1!x'!B2" the sheet is Q1!x.
  const std::size_t bang = rest.rfind('!');
  if (bang == std::string_view::npos) return std::nullopt;
  return unquote_sheet(rest.substr(0, bang));
}

std::optional<std::string> rename_sheet_in_link_target(std::string_view target, std::string_view old_name,
                                                       std::string_view new_name) {
  const std::size_t hash = target.find('#');
  const std::string_view prefix =
      hash == std::string_view::npos ? std::string_view() : target.substr(0, hash);
  const std::string_view rest = hash == std::string_view::npos ? target : target.substr(hash + 1);
  const std::size_t bang = rest.rfind('!');
  if (bang == std::string_view::npos) return std::nullopt;
  if (!core::equals_ascii_ci(unquote_sheet(rest.substr(0, bang)), old_name)) return std::nullopt;
  // Whatever stands before "#", the "#" itself and the part after "!" are carried over; only the
  // sheet name changes. "#Sheet1!A1" renamed to Bob's gives "#'Bob''s'!A1".
  std::string out(prefix);
  if (hash != std::string_view::npos) out += '#';
  return out + quoted_always(new_name) + "!" + std::string(rest.substr(bang + 1));
}

std::uint64_t insert_sheet_edit(EditContext& ctx, std::uint64_t position, const std::string& name) {
  model::Workbook& wb = ctx.workbook;
  // A position past the end means append. The clamped value is also the one used for the scopes,
  // the active sheet and the result.
  position = std::min<std::uint64_t>(position, wb.sheet_count());
  wb.sheets.insert(wb.sheets.begin() + static_cast<std::ptrdiff_t>(position),
                   model::make_sheet_block(model::Sheet::new_named(name)));
  scope_after_insert(wb, position);
  wb.active_sheet = position;
  ctx.selection = Selection::at_cell(0, 0);
  ctx.structure_changed = true;
  return position;
}

EditResult move_sheet_edit(EditContext& ctx, std::uint64_t from, std::uint64_t to, bool copy) {
  model::Workbook& wb = ctx.workbook;
  const std::uint64_t n = wb.sheet_count();
  if (from >= n) return CommandError::invalid_params("sheet.move", "no such sheet");
  if (!copy) {
    // `to` is the index the sheet has once the move is done, so the largest is n - 1. A copy adds
    // a sheet and may therefore also stand at n.
    const std::uint64_t p = std::min(to, n - 1);
    model::SheetBlock block = wb.sheets[from];
    wb.sheets.erase(wb.sheets.begin() + static_cast<std::ptrdiff_t>(from));
    wb.sheets.insert(wb.sheets.begin() + static_cast<std::ptrdiff_t>(p), std::move(block));
    wb.active_sheet = p;
    // Scopes follow their sheets. Moving sheet 0 to 2 turns scope 0 into 2, 1 into 0 and 2 into 1,
    // while 3 stays; moving 2 to 0 turns 2 into 0, 0 into 1 and 1 into 2.
    for (model::DefinedName& name : wb.names) {
      if (!name.scope) continue;
      std::uint64_t& s = *name.scope;
      if (s == from) {
        s = p;
      } else if (from < s && s <= p) {
        --s;
      } else if (p <= s && s < from) {
        ++s;
      }
    }
    ctx.structure_changed = true;
    return ok_null();
  }
  const model::Sheet& source = *wb.sheet(from);
  const std::string source_name = source.name;
  const std::string name = copy_sheet_name(wb, source_name);
  // The clone is built before the workbook is touched, so a failure here leaves it unchanged.
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet clone, clone_for_copy(wb, source, name));
  const std::uint64_t p = std::min(to, n);
  std::vector<model::DefinedName> duplicates;
  for (const model::DefinedName& dn : wb.names) {
    if (dn.scope != from) continue;
    model::DefinedName copy_name = dn;
    copy_name.scope = p;
    // References to the source sheet are turned to the copy, so the copied name reads the copy's
    // own cells. A formula that does not parse keeps its text.
    if (std::optional<formula::Expr> tree = parse_name_formula(dn.formula)) {
      copy_name.formula =
          formula::print_formula(formula::rename_sheet_in_refs(std::move(*tree), source_name, name));
    }
    duplicates.push_back(std::move(copy_name));
  }
  // The order matters: duplicates are picked by the old index `from`, existing scopes are then
  // shifted, and only then are the duplicates added, as they already carry the final index p.
  scope_after_insert(wb, p);
  for (model::DefinedName& d : duplicates) wb.names.push_back(std::move(d));
  wb.sheets.insert(wb.sheets.begin() + static_cast<std::ptrdiff_t>(p),
                   model::make_sheet_block(std::move(clone)));
  wb.active_sheet = p;
  ctx.structure_changed = true;
  return ok_null();
}

EditResult rename_sheet_edit(EditContext& ctx, std::uint64_t index, const std::string& new_name) {
  model::Workbook& wb = ctx.workbook;
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * renamed, sheet_mut_checked(wb, index));
  // Copied before the assignment overwrites it, since every later step looks for the old name.
  const std::string old_name = renamed->name;
  renamed->name = new_name;
  auto rewrite = [&](const formula::Expr& tree, const RefSite&) {
    return formula::rename_sheet_in_refs_if_changed(tree, old_name, new_name);
  };
  rewrite_workbook_references(wb, rewrite);
  for (std::size_t i = 0; i < wb.sheet_count(); ++i) {
    const model::Sheet& sheet = *wb.sheet(i);
    auto link_names_old = [&](const std::optional<model::DrawingHyperlink>& link) {
      return link && link->internal_sheet && core::equals_ascii_ci(*link->internal_sheet, old_name);
    };
    // A read-only look comes first, so that sheet_mut is called only for sheets with a link to
    // change and the others are not written.
    const bool touches = std::any_of(sheet.shapes.begin(), sheet.shapes.end(),
                                     [&](const model::Shape& s) { return link_names_old(s.hyperlink); }) ||
                         std::any_of(sheet.images.begin(), sheet.images.end(),
                                     [&](const model::Image& s) { return link_names_old(s.hyperlink); });
    if (!touches) continue;
    model::Sheet& out = *wb.sheet_mut(i);
    auto follow = [&](std::optional<model::DrawingHyperlink>& link) {
      if (!link_names_old(link)) return;
      // The sheet name is updated even when the link has no target text or the text names no
      // matching sheet.
      link->internal_sheet = new_name;
      if (link->target) {
        if (std::optional<std::string> t = rename_sheet_in_link_target(*link->target, old_name, new_name))
          link->target = *t;
      }
    };
    for (model::Shape& s : out.shapes) follow(s.hyperlink);
    for (model::Image& s : out.images) follow(s.hyperlink);
  }
  // PivotChart links name their PivotTable's sheet in the pivot engine's own form.
  pivot::rename_sheet_in_pivots(wb, old_name, new_name);
  rename_sheet_in_saved_queries(wb, old_name, new_name);
  ctx.structure_changed = true;
  return ok_null();
}

EditResult delete_sheet_edit(EditContext& ctx, std::uint64_t index) {
  model::Workbook& wb = ctx.workbook;
  if (index >= wb.sheet_count()) return CommandError::failed("no such sheet");
  // Sheet names in their order before the deletion, the deleted one included, together with its
  // table names below. Both must be read before the erase and are needed by the reference rewrites
  // afterwards.
  std::vector<std::string> order;
  for (std::size_t i = 0; i < wb.sheet_count(); ++i) order.push_back(wb.sheet(i)->name);
  const std::string deleted = order[index];
  const std::vector<std::string> tables = table_names(*wb.sheet(index));
  wb.sheets.erase(wb.sheets.begin() + static_cast<std::ptrdiff_t>(index));

  for (std::size_t i = 0; i < wb.sheet_count(); ++i) {
    const model::Sheet& sheet = *wb.sheet(i);
    auto links_deleted = [&](const std::optional<model::DrawingHyperlink>& link) {
      return link && link->internal_sheet && core::equals_ascii_ci(*link->internal_sheet, deleted);
    };
    const bool touches = std::any_of(sheet.shapes.begin(), sheet.shapes.end(),
                                     [&](const model::Shape& s) { return links_deleted(s.hyperlink); }) ||
                         std::any_of(sheet.images.begin(), sheet.images.end(),
                                     [&](const model::Image& s) { return links_deleted(s.hyperlink); });
    if (!touches) continue;
    model::Sheet& out = *wb.sheet_mut(i);
    for (model::Shape& s : out.shapes) {
      if (links_deleted(s.hyperlink)) s.hyperlink.reset();
    }
    for (model::Image& s : out.images) {
      if (links_deleted(s.hyperlink)) s.hyperlink.reset();
    }
  }
  // Names of the deleted sheet go before the remaining scopes move down. With index 1, scope 1 is
  // erased and scope 2 becomes 1; shifting first would put both at 1 and erase the wrong name as
  // well.
  std::erase_if(wb.names, [&](const model::DefinedName& n) { return n.scope == index; });
  for (model::DefinedName& n : wb.names) {
    if (n.scope && *n.scope > index) --*n.scope;
  }
  auto rewrite = [&](const formula::Expr& tree, const RefSite&) {
    return formula::adjust_refs_for_sheet_delete_if_changed(tree, deleted, order);
  };
  rewrite_workbook_references(wb, rewrite);
  invalidate_table_references(wb, tables);
  forget_saved_query_outputs_on_sheet(wb, deleted);

  const std::uint64_t a = wb.active_sheet;
  const std::uint64_t n = wb.sheet_count();
  // `n` is the count after the deletion. Deleting a sheet before the active one keeps the same
  // sheet active at a - 1; deleting the active last sheet activates the one before it; deleting an
  // active sheet further left leaves the index, which now means its right-hand neighbour. The
  // tests for 0 keep the unsigned subtractions from wrapping.
  if (a >= n || index < a) wb.active_sheet = std::min(a == 0 ? 0 : a - 1, n == 0 ? 0 : n - 1);
  ctx.selection = Selection::at_cell(0, 0);
  ctx.structure_changed = true;
  return ok_null();
}

}  // namespace tabloom::engine
