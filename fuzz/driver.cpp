// Bounded random-input runner for the fuzz targets when libFuzzer is not in use: feeds each
// target its seed inputs and then mutated copies of them for a fixed number of runs or seconds.
//   fuzz_NAME [--runs N] [--seconds S] [--seed S] CORPUS_DIR...
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional, as with libFuzzer: a target's one-time set-up, run before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

struct Rng {
  uint64_t s;
  uint32_t Next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(s >> 33);
  }
  size_t Below(size_t n) { return n ? Next() % n : 0; }
};

// Fragments that tend to reach deeper into JSON readers than random bytes do.
const char* kTokens[] = {"{", "}", "[", "]", ",", ":", "\"", "null", "true", "false", "-1", "0", "1e309",
                         "2147483648", "\"\\u0000\"", "\"ref\"", "\"prefab\"", "\"../x\"", "\"/\"", "{}", "[]",
                         "\"type\"", "\"components\"", "\"children\"", "\"Layers\"", "\"Endless\"", "\"Name\""};

std::string Mutate(std::string in, Rng& r, const std::vector<std::string>& corpus) {
  int edits = 1 + static_cast<int>(r.Below(4));
  for (int e = 0; e < edits; ++e) {
    switch (r.Below(6)) {
      case 0:  // flip a bit
        if (!in.empty()) in[r.Below(in.size())] ^= static_cast<char>(1u << r.Below(8));
        break;
      case 1:  // delete a run
        if (!in.empty()) {
          size_t p = r.Below(in.size());
          in.erase(p, 1 + r.Below(std::min<size_t>(16, in.size() - p)));
        }
        break;
      case 2:  // insert a token
        in.insert(r.Below(in.size() + 1), kTokens[r.Below(sizeof(kTokens) / sizeof(kTokens[0]))]);
        break;
      case 3:  // duplicate a run
        if (!in.empty()) {
          size_t p = r.Below(in.size());
          std::string run = in.substr(p, 1 + r.Below(32));
          in.insert(r.Below(in.size() + 1), run);
        }
        break;
      case 4:  // splice with another input
        if (!corpus.empty()) {
          const std::string& o = corpus[r.Below(corpus.size())];
          size_t cut = r.Below(in.size() + 1);
          in = in.substr(0, cut) + o.substr(r.Below(o.size() + 1));
        }
        break;
      default:  // random byte
        in.insert(r.Below(in.size() + 1), 1, static_cast<char>(r.Next() & 0xFF));
        break;
    }
  }
  if (in.size() > 64 * 1024) in.resize(64 * 1024);
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 20000;
  double seconds = 0;
  uint64_t seed = 1;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::atol(argv[++i]);
    else if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    else {
      std::error_code ec;
      for (auto& f : std::filesystem::directory_iterator(a, ec)) {
        std::ifstream in(f.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
  }
  if (corpus.empty()) corpus.emplace_back("{}");
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  for (auto& c : corpus) LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(c.data()), c.size());
  Rng r{seed};
  auto start = std::chrono::steady_clock::now();
  long done = 0;
  for (; done < runs; ++done) {
    if (seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) break;
    std::string in = Mutate(corpus[r.Below(corpus.size())], r, corpus);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(in.data()), in.size());
  }
  std::printf("%ld inputs from %zu seeds, no crash\n", done, corpus.size());
  return 0;
}
