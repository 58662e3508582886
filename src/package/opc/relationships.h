// The relationships of a package part, read from its relationships part,
// with internal targets resolved to part names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "package/opc/package.h"

namespace tabloom::package {

struct Relationship {
  std::string id;          // never empty; unique within its relationships part
  std::string type;        // the Type attribute as written
  std::string kind;        // the text after the last '/' of the type
  std::string target;      // the resolved part name, or the raw target when external
  std::string raw_target;  // the Target attribute as written
  bool external = false;   // TargetMode "External", any ASCII case
  bool operator==(const Relationship&) const = default;
};

// The relationships of `part_name` ("" for the package's own) from
// "{folder}/_rels/{file}.rels"; an empty list when that part is absent.
// Invalid errors name the relationships part: a wrong root, a missing or
// repeated Id, a missing Type or Target.
XlsxResult<std::vector<Relationship>> read_part_relationships(Package& package, std::string_view part_name);

// The part name a relative or absolute target names from `folder`:
// backslashes read as slashes, a fragment dropped, "." and empty segments
// skipped, ".." removing a segment (never past the root).
std::string resolve_relationship_target(std::string_view folder, std::string_view target);

// The name of the relationships part of `part_name`.
std::string relationships_part_name(std::string_view part_name);

}  // namespace tabloom::package
