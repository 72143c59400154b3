// SPDX-License-Identifier: GPL-3.0-or-later
// FileMD5Hex (unbuffered reads, OpenSSL's MD5) against md5sum on the same
// file, in alternating runs; prints both rates and their ratio (ours over
// md5sum's; 1.0 is as fast). The file is made when missing: 512 MiB of
// incompressible data.
//
// Usage: md5_vs_md5sum FILE [runs, default 3]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "endurance/md5_verify.h"
#include "platform/clock.h"

namespace {

// 512 shifted left by 20 is 536,870,912 bytes. main remakes the file whenever its size differs
// from this, so a short or stale file is replaced.
constexpr int64_t kFileBytes = int64_t{512} << 20;

// The generator has a fixed seed, so every remade file holds the same bytes. It writes 512 chunks
// of 1 MiB, each refilled with fresh 64-bit words before it is written.
void MakeFile(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::mt19937_64 generator(512);
  std::vector<uint64_t> chunk((1 << 20) / sizeof(uint64_t));
  for (int64_t done = 0; done < kFileBytes; done += 1 << 20) {
    for (uint64_t& word : chunk) word = generator();
    out.write(reinterpret_cast<const char*>(chunk.data()), 1 << 20);
  }
}

// QpcNow ticks are turned into seconds by dividing by the tick rate.
double Seconds(int64_t t0, int64_t t1) { return static_cast<double>(t1 - t0) / static_cast<double>(zv::QpcFrequency()); }

// md5sum prints the 32 hex digits first and then the file name, so only the first 32 bytes are
// read. If popen fails, an empty digest comes back.
std::string Md5sum(const std::string& path) {
  std::string command = "md5sum '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  // The array is zeroed and one byte longer than the digest, but only the n bytes read go into the
  // result.
  char digest[33] = {};
  const size_t n = std::fread(digest, 1, 32, pipe);
  pclose(pipe);
  return std::string(digest, n);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: md5_vs_md5sum FILE [runs]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (!std::filesystem::exists(path) || std::filesystem::file_size(path) != static_cast<uintmax_t>(kFileBytes))
    MakeFile(path);
  const double mib = static_cast<double>(kFileBytes) / (1 << 20);
  double ours_best = 1e9, peer_best = 1e9;
  std::string ours, peer;
  // Each run times our digest first and md5sum right after, so both see the same warm cache. Only
  // the best time of each is kept.
  for (int run = 0; run < runs; ++run) {
    int64_t t0 = zv::QpcNow();
    ours = zv::endurance::FileMD5Hex(path);
    int64_t t1 = zv::QpcNow();
    ours_best = std::min(ours_best, Seconds(t0, t1));
    t0 = zv::QpcNow();
    peer = Md5sum(path);
    t1 = zv::QpcNow();
    peer_best = std::min(peer_best, Seconds(t0, t1));
  }
  // md5sum prints lowercase hex. Uppercasing it lets it match a digest written in upper case.
  for (char& ch : peer) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The ratio is md5sum's best time over ours, so above 1 means ours is faster. For example, 1.0 s
  // against 1.25 s prints 512.0 and 409.6 MiB/s with a ratio of 1.250.
  std::printf("FileMD5Hex %8.1f MiB/s   md5sum %8.1f MiB/s   ratio %.3f   digests %s\n", mib / ours_best,
              mib / peer_best, peer_best / ours_best, ours == peer ? "agree" : "DIFFER");
  // The exit code is 1 when the two digests differ, so a script can catch a wrong digest as well
  // as a slow one.
  return ours == peer ? 0 : 1;
}
