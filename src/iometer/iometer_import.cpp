#include "iometer/iometer_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>

#include "iometer/iometer_reader.h"
#include "store/database.h"

namespace zv::iometer {
namespace {

// A text box's value for a 16-bit integer column; empty is "not given".
bool SmallInteger(const char* caption, const std::string& text, std::optional<int64_t>& out, std::string& error) {
  if (text.empty()) {
    out.reset();
    return true;
  }
  int16_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size()) {
    error = std::string("\"") + caption + "\": \"" + text + "\" is not a whole number from -32768 to 32767";
    return false;
  }
  out = value;
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  // Non-blocking, so that a FIFO named by mistake is refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "Cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "Cannot read " + path + ": not a regular file";
    ::close(fd);
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = "Cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return true;
}

}  // namespace

PageConversion ConvertImportPage(const ImportPage& page) {
  PageConversion out;
  store::IometerSystem& s = out.system;
  s.USERID = page.UserID;
  s.RAID = page.RaidLevel;
  s.DRIVER_VERSION = page.StorageDriver;
  s.WB = page.WriteBack;
  s.WT = page.WriteThrough;
  s.RAID_CARD = page.RaidCard;
  s.RAID_ROC = page.Roc;
  s.READ_AHEAD = page.ReadAhead;
  s.FASTPATH = page.FastPath;
  s.CACHECADE = page.CacheCade;
  s.CACHED_IO = page.CachedIo;
  s.DIRECT_IO = page.DirectIo;
  s.DRIVE_SPEC = page.Model;
  s.FW = page.Firmware;
  s.PCIE_HZ = page.PcieFrequency;
  s.NOOFDRIVES = page.NumberOfDrives;
  s.FRESH = page.Fresh;
  s.STEADY_STATE = page.SteadyState;
  s.CPU = page.Cpu;
  s.CPU_MODEL = page.CpuModel;
  s.CPU_COUNT = page.CpuCount;
  s.CPU_CORES = page.CpuCores;
  s.MB = page.Motherboard;
  s.MB_MODEL = page.MbModel;
  s.CHIPSET = page.Chipset;
  s.SBRIDGE = page.SouthBridge;
  s.OC_GHZ = page.CpuFrequency;
  s.DATATYPE = page.Datatype;
  s.DRIVE_MAKE = page.DriveMake;
  s.INTERFACE = page.Interface;
  if (page.StripSize == "1M")
    s.STRIP_SIZE = 1024;
  else if (!SmallInteger("Strip size", page.StripSize, s.STRIP_SIZE, out.error))
    return out;
  SmallInteger("Cachesize", page.Cachesize, s.CACHESIZE, out.error);
  return out;
}

std::string ImportedFileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

ImportOutcome ImportIometerFile(store::Database& db, const std::string& path, const store::IometerSystem& system) {
  ImportOutcome outcome;
  const std::string file_name = ImportedFileName(path);
  if (db.CheckFileExists(file_name)) {
    outcome.message = kAlreadyImportedMessage;
    return outcome;
  }
  std::string bytes;
  if (!ReadWholeFile(path, bytes, outcome.message)) return outcome;
  IometerReadResult read = ReadIOmeterFile(bytes);
  bytes = std::string();
  if (!read.error.empty()) {
    outcome.message = file_name + ": " + read.error;
    return outcome;
  }
  const store::IometerStoreOutcome stored = store::StoreIometerFile(db.Sql(), file_name, system, read.rows);
  if (stored.already_imported) {
    outcome.message = kAlreadyImportedMessage;
    return outcome;
  }
  outcome.ok = true;
  outcome.entries = stored.entries;
  outcome.results = stored.results;
  return outcome;
}

}  // namespace zv::iometer
