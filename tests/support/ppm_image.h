// The binary PPM pictures that pdftoppm writes, read for pixel checks.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tabloom::testing {

struct PpmImage {
  int width = 0;
  int height = 0;
  std::string pixels;  // three bytes a pixel, rows top to bottom
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
            static_cast<unsigned char>(pixels[i + 2])};
  }
};

inline PpmImage read_ppm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  PpmImage img;
  std::string magic;
  int max = 0;
  in >> magic >> img.width >> img.height >> max;
  in.get();
  img.pixels.assign(std::istreambuf_iterator<char>(in), {});
  return img;
}

}  // namespace tabloom::testing
