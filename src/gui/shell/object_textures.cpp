// Pictures of the grid as OpenGL textures: uploaded when first drawn,
// deleted when the picture store evicts them.
#include "gui/shell/internal/object_textures.h"

#include <SDL_opengl.h>

#include <cstdint>

#include "gui/objects/internal/objects_layer.h"
#include "gui/shell/internal/kept_frame.h"

namespace tabloom::gui {

namespace {

// Turns decoded RGBA pixels into GL textures and hands the cache an opaque handle: the texture
// name itself cast to a pointer, with no memory behind it. The resolver below plugs one shared
// uploader into a layer's picture cache, then looks up each drawn image there by its pixels. Calls
// need the GL context current.
class GlTextureUploader final : public objects::TextureUploader {
 public:
  void* upload(const io::DecodedPixels& pixels) override {
    GLuint id = 0;
    glGenTextures(1, &id);
    if (id == 0) return nullptr;
    glBindTexture(GL_TEXTURE_2D, id);
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(pixels.width), static_cast<GLsizei>(pixels.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    note_texture_change();
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  }
  void release(void* texture) override {
    const GLuint id = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
    if (id != 0) glDeleteTextures(1, &id);
    note_texture_change();  // the name may be given to another picture
  }
};

}  // namespace

ImTextureResolver object_texture_resolver(objects::ObjectLayer& layer) {
  static GlTextureUploader uploader;
  static objects::PictureCache* installed = nullptr;
  // The uploader is set again only when the cache differs from the last one served.
  if (installed != &layer.pictures) {
    layer.pictures.set_uploader(&uploader);
    installed = &layer.pictures;
  }
  objects::PictureCache* cache = &layer.pictures;
  // Captures the cache's address, so the layer must outlive the returned resolver.
  return [cache](const view::ImageView& image) -> void* { return cache->texture_for(image.rgba); };
}

}  // namespace tabloom::gui
