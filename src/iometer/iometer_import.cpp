// SPDX-License-Identifier: GPL-3.0-or-later
#include "iometer/iometer_import.h"

#include <openssl/evp.h>

#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/text_format.h"
#include "iometer/iometer_reader.h"
#include "platform/text_file_reader.h"
#include "store/database.h"

namespace zv::iometer {
namespace {

// A text box's value for a 16-bit integer column; empty is "not given".
bool SmallInteger(const char* caption, const std::string& text, std::optional<int64_t>& out, std::string& error) {
  // An empty box stores the column as not given rather than zero, and counts as success.
  if (text.empty()) {
    out.reset();
    return true;
  }
  int16_t value = 0;
  // Parsing into int16_t makes from_chars itself reject values outside -32768..32767; with the end
  // check below, "64K", " 64" or "+64" also fail, while "-5" passes.
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size()) {
    // On failure `out` is left untouched and `error` names the caption and the typed text.
    error = std::string("\"") + caption + "\": \"" + text + "\" is not a whole number from -32768 to 32767";
    return false;
  }
  out = value;
  return true;
}

// The bytes of the file as read, for telling two files of one name apart.
class ContentDigest {
 public:
  // Throws if no context can be made or SHA-256 cannot start, so Add and Hex always have a ready
  // context.
  ContentDigest() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1)
      throw std::runtime_error("SHA-256 is unavailable");
  }
  void Add(std::string_view bytes) { EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()); }
  // Finalises the digest, so every Add must come before it; each byte becomes two lowercase hex
  // digits, giving 64 digits for SHA-256 after the "sha256:" prefix.
  std::string Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_.get(), digest, &length);
    constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) text.append({kHex[digest[i] >> 4], kHex[digest[i] & 0xF]});
    return "sha256:" + text;
  }

 private:
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> context_;
};

// Passes the reader's callbacks straight to the writer, so tests and results go into the pending
// transaction as each line is parsed.
class StoreSink : public IometerRowSink {
 public:
  explicit StoreSink(store::IometerFileWriter& writer) : writer_(writer) {}
  void Test(const std::string& access_spec) override { writer_.AddTest(access_spec); }
  void Result(const store::IometerResultRow& row) override { writer_.AddResult(row); }
  void TimeStamp(const std::optional<std::string>& ts) override { writer_.StampUnstamped(ts); }

 private:
  store::IometerFileWriter& writer_;
};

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
  // "1M" is the one strip-size choice that is not a number, so it is mapped before parsing.
  if (page.StripSize == "1M")
    s.STRIP_SIZE = 1024;
  else if (!SmallInteger("Strip size", page.StripSize, s.STRIP_SIZE, out.error))
    return out;
  // The result is not checked here: a failure shows only in `out.error`, which the caller must
  // test.
  SmallInteger("Cachesize", page.Cachesize, s.CACHESIZE, out.error);
  return out;
}

std::string ImportedFileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

ImportOutcome ImportIometerFile(store::Database& db, const std::string& path, const store::IometerSystem& system) {
  ImportOutcome outcome;
  const std::string file_name = ImportedFileName(path);
  // Open fills `outcome.message` when it fails, and `ok` stays false.
  std::unique_ptr<platform::TextFile> file = platform::TextFile::Open(path, kMaxLineBytes, outcome.message);
  if (!file) return outcome;
  ContentDigest digest;
  // The observer is attached before any line is read, so the digest covers every byte the reader
  // consumes.
  file->lines().SetObserver([&digest](std::string_view bytes) { digest.Add(bytes); });
  // The writer collects the file's rows without storing them; only Commit below writes them.
  store::IometerFileWriter writer(db.Sql(), file_name, system);
  StoreSink sink(writer);
  const IometerReadOutcome read = ReadIometerLines(file->lines(), sink);
  // A heading followed by anything but results is no result file either:
  // its tests would be stored as empty entries.
  if (!read.result_file || (read.error.empty() && read.results == 0)) {
    outcome.message = NotAResultFileMessage(file_name);
    return outcome;
  }
  // Returning before Commit drops everything the writer collected, so a parse error stores
  // nothing.
  if (!read.error.empty()) {
    outcome.message = EscapeControlCharacters(file_name) + ": " + read.error;
    return outcome;
  }
  // Commit reports `already_imported` when an entry with this name and this digest already exists.
  const store::IometerStoreOutcome stored = writer.Commit(read.NOTES, digest.Hex());
  if (stored.already_imported) {
    outcome.message = kAlreadyImportedMessage;
    return outcome;
  }
  outcome.ok = true;
  outcome.entries = stored.entries;
  outcome.results = stored.results;
  return outcome;
}

std::string NoSuchEntryMessage(int64_t uid) { return "No imported entry has UID " + std::to_string(uid); }

std::string DeletedEntryMessage(int64_t uid, int64_t results) {
  // Picks the singular only for exactly one result: 1 gives "1 result", 0 gives "0 results".
  return "Deleted entry " + std::to_string(uid) + " with " + std::to_string(results) +
         (results == 1 ? " result" : " results");
}

std::string NotAResultFileMessage(const std::string& file_name) {
  return EscapeControlCharacters(file_name) + " is not an IOmeter result file";
}

}  // namespace zv::iometer
