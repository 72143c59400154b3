#include "testfiles/test_files.h"

#include <filesystem>
#include <system_error>

#include "core/text_format.h"
#include "core/throughput.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "testfiles/bench_random.h"
#include "testfiles/test_data.h"

namespace zv {
namespace {

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kGiB = 1024 * kMiB;
constexpr int64_t kBlock4M = 4 * kMiB;
constexpr int64_t kBlock64K = 64 * 1024;

void CreateFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty() || DirectoryExists(folder.string())) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !DirectoryExists(folder.string()))
    throw TestFolderError("Unable to create directory " + folder.string() + ": " + error.message());
}

namespace tf = ThroughputFormulas;

// The four cells of a sequential write row, as both creation routines fill them.
struct WriteRowCells {
  const char* response_time;
  const char* mb;
  const char* iops;
  const char* mbs;
};
constexpr WriteRowCells kSeq4MCells{"AdvSmoothLabel44", "AdvSmoothLabel45", "AdvSmoothLabel46", "AdvSmoothLabel47"};
constexpr WriteRowCells kSeq64KCells{"AdvSmoothLabel79", "AdvSmoothLabel80", "AdvSmoothLabel81", "AdvSmoothLabel82"};

void ShowWriteRow(Host& host, const WriteRowCells& cells, int64_t total, uint32_t ms, int64_t block,
                  long double mbs, long double hint_mbs) {
  const int64_t whole_mb = tf::MBTotal(total);
  const std::string ms_text = std::to_string(ms);
  host.SetCaption(cells.response_time, FormatShortest(ms / 1000.0L) + "sec");
  host.SetHint(cells.response_time, ms_text + "ms");
  host.SetCaption(cells.iops, FormatFixed(tf::IOPS(total, block, ms), 2));
  host.SetCaption(cells.mb, FormatFixed(whole_mb, 1));
  host.SetHint(cells.mb, FormatFixed(total, 0) + "bytes");
  host.SetCaption(cells.mbs, FormatFixed(mbs, 2));
  host.SetHint(cells.mbs, ms_text + "ms, " + std::to_string(whole_mb) + "MB total ," + FormatShortest(hint_mbs) + " MB/s");
  host.SetCaption(cells.response_time, FormatFixed(tf::ResponseTimeMs(mbs, block), 4) + "ms");
}

void EnsureTestFile(TestFileContext& context, const std::string& path, bool& stale) {
  if (FileExists(path) && !stale) return;
  CreateTestFile1MB_Win(context, path);
  stale = false;
}

}  // namespace

bool CreateTestFile1MB_Win(TestFileContext& context, const std::string& path) {
  RunSettings& settings = context.settings;
  Host& host = context.host;
  CreateFolderOf(path);
  host.SetStatus("Creating testfile...");
  host.ProcessMessages();

  TestFile file = OpenTestFile(path, TestOpenModes::CreateTestFile(settings.RandomIOFlags));
  if (!file.IsOpen()) {
    host.ShowMessage("Error creating testfile!");
    host.SetStatus(path + ": " + file.OpenErrorText());
    return false;
  }
  FillDataBuffer(settings.CompressionLevel, ProcessRandom());
  const uint8_t* data = DataBuffer().data();
  host.SetFill(kSeq4MCells.mbs, kColorRed);
  host.Repaint(kSeq4MCells.mbs);

  const int64_t size = settings.TestSizeGB * kGiB;
  const uint32_t limit_ms = static_cast<uint32_t>(90'000 * settings.TestSizeGB);
  const uint32_t start = TickCount();
  int64_t total = 0;
  bool write_failed = false;
  for (;;) {
    const int64_t written = file.WriteAt(data, kBlock4M, total);
    total += written;
    host.ProcessMessages();
    if (total >= size) break;
    // A drive that refuses one write (a full disk) refuses the rest: waiting
    // out the time limit would only delay the error.
    if (written != kBlock4M) {
      write_failed = true;
      break;
    }
    if (host.StopRequested() || TickElapsedMs(start) >= limit_ms) break;
  }
  file.Flush();
  file.Close();
  const uint32_t ms = TickElapsedMs(start);
  host.SetStatus("Testfile created in " + std::to_string(ms) + "ms");

  const long double mb = tf::MB(total);
  const long double mbs = tf::MBs(total, ms);
  context.seq_write_points = mbs;
  ShowWriteRow(host, kSeq4MCells, total, ms, kBlock4M, mbs, mbs);
  host.SetFill(kSeq4MCells.mbs, kColorCellDone);
  host.Repaint(kSeq4MCells.mbs);

  store::BenchmarkDetailRow row;
  row.Description = "Full, 4MB Seq write";
  row.Seq_Random = "Seq";
  row.ReadWriteMix = "Write";
  row.BlockSize = kBlock4M;
  row.QD = 1;
  row.RespTime = static_cast<double>(tf::ResponseTimeMs(mbs, kBlock4M));
  row.MB_read = static_cast<double>(tf::MBTotal(total));
  row.IOPS = static_cast<double>(tf::IOPS(total, kBlock4M, ms));
  row.MBs = static_cast<double>(mbs);
  if (context.record) context.record(row);
  if (write_failed)
    host.ShowMessage("Error writing testfile! " + path + " holds " + std::to_string(tf::MBTotal(total)) + " of " +
                     std::to_string(tf::MBTotal(size)) + " MB.");

  SleepMs(250);
  return mb >= settings.TestSizeGB * 1024;
}

void CreateTestFile_64KB_Win(TestFileContext& context, const std::string& path) {
  RunSettings& settings = context.settings;
  Host& host = context.host;
  host.SetStatus("Creating 64KB testfile...");
  host.ProcessMessages();
  AlignedBuffer second(kDataBufferSize);
  AlignedBuffer third(kDataBufferSize);
  TestFile file = OpenTestFile(path, TestOpenModes::kCreate64K);
  if (!file.IsOpen()) {
    host.ShowMessage("Error creating testfile!");
    host.SetStatus(path + ": " + file.OpenErrorText());
  } else {
    BenchRandom& random = ProcessRandom();
    FillDataBuffer64K({second.data(), second.size()}, {third.data(), third.size()}, settings.CompressionLevel, random);
    const uint8_t* buffers[3] = {DataBuffer().data(), second.data(), third.data()};
    host.SetFill(kSeq64KCells.mbs, kColorRed);
    host.Repaint(kSeq64KCells.mbs);

    const int64_t size = settings.TestSizeGB * kGiB;
    const uint32_t limit_ms = static_cast<uint32_t>(50'000 * settings.TestSizeGB);
    const uint32_t start = TickCount();
    int64_t total = 0;
    for (;;) {
      const int64_t written = file.WriteAt(buffers[random.NextInt(3)], kBlock64K, total);
      total += written;
      if (total >= size || written != kBlock64K) break;
      if (host.StopRequested() || TickElapsedMs(start) >= limit_ms) break;
    }
    file.Flush();
    file.Close();
    const uint32_t ms = TickElapsedMs(start);
    host.SetStatus("Testfile created in " + std::to_string(ms) + "ms");
    const long double mbs = tf::MBs(total, ms);
    context.seq_write64_points = mbs;
    ShowWriteRow(host, kSeq64KCells, total, ms, kBlock64K, mbs, ms > 0 ? tf::MBTotal(total) / tf::Seconds(ms) : 0);
    host.SetFill(kSeq64KCells.mbs, kColorCellDone);
    host.ProcessMessages();
  }
  host.ProcessMessages();
  SleepMs(500);
}

void EnsureReadTestFile(TestFileContext& context) {
  EnsureTestFile(context, context.settings.ReadTestFileName, context.settings.ReadTestFileStale);
}

void EnsureWriteTestFile(TestFileContext& context) {
  EnsureTestFile(context, context.settings.WriteTestFileName, context.settings.WriteTestFileStale);
}

}  // namespace zv
