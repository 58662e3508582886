// Listing the system's font faces through fontconfig.
#include "platform/font_list.h"

#include <fontconfig/fontconfig.h>

namespace tabloom::platform {

std::vector<InstalledFace> list_installed_faces() {
  std::vector<InstalledFace> faces;
  // Loads a configuration owned by this call, to be destroyed at the end; fontconfig's current
  // configuration is not replaced.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return faces;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Listed fonts carry just the properties named here, so one that is read in the loop must be in
  // this list. The null pointer ends the arguments.
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
  FcFontSet* set = FcFontList(config, pattern, fields);
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FcChar8* family = nullptr;
      FcChar8* file = nullptr;
      // Value 0 is the first family name. Both strings belong to the font's pattern and are copied
      // into the face before the set is destroyed.
      if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch ||
          FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
        continue;
      }
      InstalledFace face;
      face.family = reinterpret_cast<const char*>(family);
      face.path = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
      int weight = FC_WEIGHT_REGULAR;
      if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) == FcResultMatch) {
        // Fontconfig has its own weight scale: its regular 80 becomes 400 and its bold 200 becomes
        // 700. Without a readable weight the face keeps 400.
        face.weight = static_cast<float>(FcWeightToOpenType(weight));
      }
      int slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(font, FC_SLANT, 0, &slant);
      // Oblique faces count as italic as well.
      face.italic = slant != FC_SLANT_ROMAN;
      faces.push_back(std::move(face));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return faces;
}

}  // namespace tabloom::platform
