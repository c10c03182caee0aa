// Times two engine versions on the same inputs in one process, taking
// turns call by call, so that a noisy machine slows both alike.
//   engine_ab SAMPLE ROUNDS [KERNEL]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

extern "C" double time_old(const std::uint8_t*, std::size_t, int, int, const char*, int);
extern "C" double time_new(const std::uint8_t*, std::size_t, int, int, const char*, int);
extern "C" void convert_new(const std::uint8_t*, std::size_t, int, int, Bytes*);

namespace {

constexpr int kUtf8 = 7;
constexpr int kUtf8Bom = 6;
constexpr int kWindows1257 = 4;
constexpr int kCp775 = 1;
constexpr std::size_t kSize = 4 << 20;

Bytes Repeat(const Bytes& unit, std::size_t size) {
  Bytes out;
  while (out.size() < size) out.insert(out.end(), unit.begin(), unit.end());
  out.resize(size);
  return out;
}

// A letter in every three characters, between ASCII letters and spaces.
Bytes Dense(std::size_t size) {
  static const char* const kLetters[] = {"Ą", "Č", "Ę", "Ė", "Į", "Š", "Ų", "Ū", "Ž",
                                         "ą", "č", "ę", "ė", "į", "š", "ų", "ū", "ž"};
  static constexpr char kFiller[] = "abdegijklmnoprstuvyz ";
  std::mt19937 random(775);
  Bytes out;
  while (out.size() < size) {
    const int place = static_cast<int>(random() % 3);
    for (int k = 0; k < 3; ++k) {
      if (k == place) {
        const std::string letter = kLetters[random() % 18];
        out.insert(out.end(), letter.begin(), letter.end());
      } else {
        out.push_back(static_cast<std::uint8_t>(kFiller[random() % (sizeof kFiller - 1)]));
      }
    }
  }
  out.resize(size);
  return out;
}

Bytes Random(std::size_t size) {
  std::mt19937_64 random(1257);
  Bytes out(size);
  for (auto& byte : out) byte = static_cast<std::uint8_t>(random());
  return out;
}

Bytes Convert(const Bytes& in, int from, int to) {
  Bytes out;
  convert_new(in.data(), in.size(), from, to, &out);
  return out;
}

void Compare(const char* name, const Bytes& input, int from, int to, const char* kernel, int rounds) {
  const double once = time_new(input.data(), input.size(), from, to, kernel, 1);
  if (once < 0 || time_old(input.data(), input.size(), from, to, kernel, 1) < 0) return;
  const int calls = std::max(1, static_cast<int>(0.02 / std::max(once, 1e-7)));
  std::vector<double> old_times, new_times, ratios;
  for (int r = 0; r < rounds; ++r) {
    double t_old, t_new;
    if (r % 2 == 0) {
      t_old = time_old(input.data(), input.size(), from, to, kernel, calls);
      t_new = time_new(input.data(), input.size(), from, to, kernel, calls);
    } else {
      t_new = time_new(input.data(), input.size(), from, to, kernel, calls);
      t_old = time_old(input.data(), input.size(), from, to, kernel, calls);
    }
    old_times.push_back(t_old);
    new_times.push_back(t_new);
    ratios.push_back(t_new / t_old);
  }
  std::sort(old_times.begin(), old_times.end());
  std::sort(new_times.begin(), new_times.end());
  std::sort(ratios.begin(), ratios.end());
  const double megabytes = static_cast<double>(input.size()) * calls / 1e6;
  std::printf("%-28s %-9s %8.0f %8.0f %+7.1f%%\n", name, kernel, megabytes / old_times[0],
              megabytes / new_times[0], 100 * (ratios[ratios.size() / 2] - 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: engine_ab SAMPLE ROUNDS [KERNEL]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const Bytes sample((std::istreambuf_iterator<char>(file)), {});
  const int rounds = std::atoi(argv[2]);
  const Bytes prose = Repeat(sample, kSize);
  const Bytes dense = Dense(kSize);
  const Bytes random = Random(kSize);
  Bytes marked = {0xEF, 0xBB, 0xBF};  // the prose after a byte order mark
  marked.insert(marked.end(), prose.begin(), prose.end() - 3);
  const Bytes prose_1257 = Convert(prose, kUtf8, kWindows1257);
  const Bytes dense_1257 = Convert(dense, kUtf8, kWindows1257);
  struct Case {
    const char* name;
    const Bytes* input;
    int from;
    int to;
  };
  const Case cases[] = {
      {"decode utf8->1257 prose", &prose, kUtf8, kWindows1257},
      {"decode utf8->1257 dense", &dense, kUtf8, kWindows1257},
      {"decode utf8->1257 random", &random, kUtf8, kWindows1257},
      {"decode utf8->1257 sample", &sample, kUtf8, kWindows1257},
      {"decode utf8bom->1257 prose", &marked, kUtf8Bom, kWindows1257},
      {"decode utf8bom->1257 sample", &sample, kUtf8Bom, kWindows1257},
      {"bomstrip prose", &marked, kUtf8Bom, kUtf8},
      {"bomadd prose", &prose, kUtf8, kUtf8Bom},
      {"bomadd marked prose", &marked, kUtf8, kUtf8Bom},
      {"encode 1257->utf8 prose", &prose_1257, kWindows1257, kUtf8},
      {"encode 1257->utf8 dense", &dense_1257, kWindows1257, kUtf8},
      {"encode 1257->utf8 random", &random, kWindows1257, kUtf8},
      {"recode 1257->775 prose", &prose_1257, kWindows1257, kCp775},
      {"recode 1257->775 dense", &dense_1257, kWindows1257, kCp775},
      {"recode 1257->775 random", &random, kWindows1257, kCp775},
  };
  std::printf("%-28s %-9s %8s %8s %8s\n", "case", "kernel", "old MB/s", "new MB/s", "time");
  for (const char* kernel : {"avx512", "avx2", "portable"}) {
    if (argc == 4 && std::string(argv[3]) != kernel) continue;
    for (const Case& c : cases) Compare(c.name, *c.input, c.from, c.to, kernel, rounds);
  }
}
