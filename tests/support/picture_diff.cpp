// Compares two PNG pictures pixel by pixel (scripts/compare-pictures runs it on a renderer's
// pictures before and after a change): prints the largest channel difference (0-255), the share
// of pixels whose largest channel difference exceeds the tolerance, and the mean channel
// difference. Exit 0 when at most 0.1 % of the pixels exceed the tolerance, 1 when more do or the
// sizes differ, 2 when a picture cannot be read.
//   picture_diff A.png B.png [NAME] [TOLERANCE]
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Picture {
  int w = 0, h = 0;
  unsigned char* px = nullptr;
  explicit Picture(const char* path) {
    int n = 0;
    px = stbi_load(path, &w, &h, &n, 4);
  }
  ~Picture() { stbi_image_free(px); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: picture_diff A.png B.png [NAME] [TOLERANCE]\n");
    return 2;
  }
  const std::string name = argc > 3 ? argv[3] : argv[2];
  const int tolerance = argc > 4 ? std::atoi(argv[4]) : 8;
  const Picture a(argv[1]), b(argv[2]);
  if (!a.px || !b.px) {
    std::fprintf(stderr, "picture_diff: cannot read %s\n", !a.px ? argv[1] : argv[2]);
    return 2;
  }
  if (a.w != b.w || a.h != b.h) {
    std::printf("%-22s sizes differ: %dx%d and %dx%d\n", name.c_str(), a.w, a.h, b.w, b.h);
    return 1;
  }
  const long pixels = static_cast<long>(a.w) * a.h;
  long over = 0;
  int largest = 0;
  double sum = 0;
  for (long i = 0; i < pixels; ++i) {
    int m = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(static_cast<int>(a.px[i * 4 + c]) - static_cast<int>(b.px[i * 4 + c]));
      m = std::max(m, d);
      sum += d;
    }
    largest = std::max(largest, m);
    if (m > tolerance) ++over;
  }
  const double share = pixels ? 100.0 * static_cast<double>(over) / static_cast<double>(pixels) : 0;
  std::printf("%-22s %8d %9.3f%% %8.3f\n", name.c_str(), largest, share,
              pixels ? sum / static_cast<double>(pixels * 3) : 0);
  return share > 0.1 ? 1 : 0;
}
