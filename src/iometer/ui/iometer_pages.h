// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "IOmeter import" page (the tested system's description and the import
// of result files), the "IOmeter results" page (every result, best first)
// and the imported-results window (entries above, the chosen entry's
// results below).

#include <QWidget>
#include <functional>
#include <memory>

#include "iometer/iometer_import.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace zv::ui {

class IometerGrid;
class PageHost;

class TImportedForm : public QWidget {
  Q_OBJECT

 public:
  explicit TImportedForm(PageHost& window, QWidget* parent = nullptr);

  IometerGrid* entries() const { return entries_; }
  IometerGrid* results() const { return results_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowResultsOf(int entry_row);

  PageHost& window_;
  IometerGrid* entries_;
  IometerGrid* results_;
  bool opened_ = false;
};

class IometerImportPage : public QWidget {
  Q_OBJECT

 public:
  explicit IometerImportPage(PageHost& window, QWidget* parent = nullptr);
  ~IometerImportPage() override;

  // The page's inputs as they stand.
  iometer::ImportPage Inputs() const;
  // The full path last chosen in either file dialog.
  const QString& iometer_Filename() const { return iometer_Filename_; }
  // Asks for a file as the two buttons do; empty when cancelled. Tests
  // replace it.
  std::function<QString()> choose_file;
  TImportedForm* importedForm() const { return imported_.get(); }

  QPushButton* ImportButton = nullptr;  // "Import IOmeter resultfile"
  QPushButton* SelectButton = nullptr;  // "Select file for import"
  QPushButton* ViewButton = nullptr;    // "View result"
  QLabel* FileLabel = nullptr;          // the chosen file, initially "..."

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QComboBox* Suggesting(const QString& name, const QStringList& items, const QString& text = {});
  QComboBox* List(const QString& name, const QStringList& items, int current);
  QSpinBox* Spin(const QString& name, iometer::SpinRange range, int value);
  void Import();

  PageHost& window_;
  QString iometer_Filename_;
  std::unique_ptr<TImportedForm> imported_;
  QComboBox *UserID_, *RaidLevel_, *StorageDriver_, *StripSize_, *RaidCard_, *Roc_, *Cachesize_, *Model_,
      *Firmware_, *Cpu_, *CpuModel_, *Motherboard_, *MbModel_, *Chipset_, *SouthBridge_, *Datatype_, *DriveMake_,
      *Interface_;
  QSpinBox *PcieFrequency_, *NumberOfDrives_, *CpuCount_, *CpuCores_, *CpuFrequency_;
  QCheckBox *WriteBack_, *WriteThrough_, *ReadAhead_, *FastPath_, *CacheCade_, *CachedIo_, *DirectIo_, *Fresh_,
      *SteadyState_;
};

class IometerResultsPage : public QWidget {
  Q_OBJECT

 public:
  explicit IometerResultsPage(PageHost& window, QWidget* parent = nullptr);

  IometerGrid* grid() const { return grid_; }
  QPushButton* OpenButton = nullptr;  // "Open"
  // In the grid's context menu: deletes the current row's entry with all
  // its results, after asking.
  QAction* DeleteEntryAction = nullptr;

 private:
  void OpenList();
  void DeleteCurrentEntry();

  PageHost& window_;
  IometerGrid* grid_;
};

}  // namespace zv::ui
