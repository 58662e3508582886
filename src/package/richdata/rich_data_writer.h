// Writing cell pictures as rich values: the numbering of distinct pictures
// while sheets are written, and the image, rich-value, relationship and
// metadata parts that the package writer then adds.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "package/opc/package.h"
#include "package/richdata/rich_data_reader.h"

namespace tabloom::package {

// Distinct pictures by identity of the shared object, numbered from 1 in
// order of first use (the cells' `vm` numbers).
class CellPictureIndex {
 public:
  std::uint32_t intern(const SharedCellPicture& picture);
  bool is_empty() const { return pictures_.empty(); }
  std::size_t size() const { return pictures_.size(); }
  // Hands the pictures over, leaving the index empty.
  std::vector<SharedCellPicture> take();

 private:
  std::vector<SharedCellPicture> pictures_;
  std::unordered_map<const model::CellPicture*, std::uint32_t> numbers_;
};

// What the package writer adds, in this order: each part (with its content
// type override when it has one), the content-type defaults (an extension
// already registered keeps its first type), and the workbook relationships.
struct RichDataOutput {
  struct Part {
    std::string name;
    Bytes bytes;
    std::string content_type;  // empty: no override
  };
  struct Default {
    std::string extension;
    std::string content_type;
  };
  struct WorkbookRelationship {
    std::string type;  // the full relationship type URI
    std::string target;
  };
  std::vector<Part> parts;
  std::vector<Default> defaults;
  std::vector<WorkbookRelationship> workbook_relationships;
};

// Takes the pictures out of `index`. TooLarge "too many cell pictures" past
// 100,000 pictures, or "cell pictures exceed the 16 MiB image or 128 MiB
// workbook limit"; Invalid when a picture is not a PNG/JPEG within the size
// rule. `dynamic_arrays`: some cell was written with cm="1".
XlsxResult<RichDataOutput> write_rich_data_parts(CellPictureIndex& index, bool dynamic_arrays);

// The text of xl/metadata.xml for n pictures.
std::string metadata_part_xml(std::size_t n, bool dynamic_arrays);

}  // namespace tabloom::package
