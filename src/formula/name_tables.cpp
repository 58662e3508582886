// Two-way lookup of worksheet-function names through the name tables: the
// hash maps of a language are built once, on its first lookup.
#include <string>
#include <unordered_map>

#include "core/unicode.h"
#include "formula/language.h"

namespace tabloom::formula {
namespace {

struct FunctionNameMaps {
  // Upper-cased English name -> local name as stored.
  std::unordered_map<std::string, std::string_view> forward;
  // Upper-cased local name -> English name as stored.
  std::unordered_map<std::string, std::string_view> inverse;
};

FunctionNameMaps build_maps(FormulaLanguage lang) {
  FunctionNameMaps maps;
  const auto rows = function_name_table(lang);
  maps.forward.reserve(rows.size());
  maps.inverse.reserve(rows.size());
  for (const FunctionNamePair& row : rows) {
    maps.forward.emplace(core::to_upper_full(row.english), row.local);
    maps.inverse.emplace(core::to_upper_full(row.local), row.english);
  }
  return maps;
}

// Function-local statics give the once-guard: concurrent first callers wait
// for one builder.
const FunctionNameMaps* maps_for(FormulaLanguage lang) {
  switch (lang) {
    case FormulaLanguage::Spanish: {
      static const FunctionNameMaps spanish = build_maps(FormulaLanguage::Spanish);
      return &spanish;
    }
    case FormulaLanguage::German: {
      static const FunctionNameMaps german = build_maps(FormulaLanguage::German);
      return &german;
    }
    case FormulaLanguage::English:
    case FormulaLanguage::Ukrainian:
      break;
  }
  return nullptr;
}

std::string_view look_up(FormulaLanguage lang, std::string_view name, bool to_local) {
  const FunctionNameMaps* maps = maps_for(lang);
  if (maps == nullptr) return name;
  const auto& map = to_local ? maps->forward : maps->inverse;
  const auto it = map.find(core::to_upper_full(name));
  return it == map.end() ? name : it->second;
}

}  // namespace

std::string_view localize_function_name(FormulaLanguage lang, std::string_view name) {
  return look_up(lang, name, true);
}

std::string_view canonical_function_name(FormulaLanguage lang, std::string_view name) {
  return look_up(lang, name, false);
}

}  // namespace tabloom::formula
