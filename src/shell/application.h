#pragma once
// The application core shared by the window, the command line and the tests:
// the run-time state, the database, and the start-up and shutdown steps that
// are not window work. Front ends own one Application and pass it by
// reference.

#include <memory>
#include <string>
#include <vector>

#include "shell/host.h"
#include "shell/run_settings.h"

namespace zv::store {
class Database;
}

namespace zv {

struct StartupOptions {
  // Folder that holds DATA and TEST; empty: beside the executable when that
  // folder is writable, else $XDG_DATA_HOME/zavodaz (ZAVODAZ_HOME overrides).
  std::string data_dir;
  // Path of the running executable (its mount point is the initial drive).
  std::string executable_path;
  // Command-line arguments after the program name.
  std::vector<std::string> arguments;
};

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  RunSettings settings;
  // No benchmark history row is open while this is -1.
  int64_t Current_Bench_UID = -1;

  // The start-up steps of the main window's creation. Reports failures
  // through the host; returns false when the database is not usable (the
  // program still runs).
  bool FormCreate(Host& host, const StartupOptions& options);
  // The shutdown steps. Always returns with the test files deleted where
  // possible; a benchmark folder that cannot be removed is reported.
  void FormClose(Host& host);

  // Null when the database could not be created or opened.
  store::Database* database() { return database_.get(); }
  const std::string& DataFolder() const { return data_folder_; }  // ".../DATA"
  const std::string& TestFolder() const { return test_folder_; }  // ".../TEST"

 private:
  std::unique_ptr<store::Database> database_;
  std::string data_folder_;
  std::string test_folder_;
};

}  // namespace zv
