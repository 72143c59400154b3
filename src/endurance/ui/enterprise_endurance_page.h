// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Enterprise Endurance" page: the fill, the delete of bigfile.txt, the
// random write and the random read of a whole disk, the endurance run's
// "Start" and "Stop", the two browsers, and the two physical-drive test
// buttons, which the enterprise benchmarks connect.

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace zv::ui {

class EndurancePage;
class PageHost;

class EnterpriseEndurancePage : public QWidget {
  Q_OBJECT

 public:
  EnterpriseEndurancePage(PageHost& window, EndurancePage& endurance);

  // The window's menu item "Endurance "Enterprise" testing": shows the page
  // with its file and space figures.
  void Open();
  // "4K QD1 PHY" (cxButton42) and "4K QD4 PHY" (cxButton43).
  QPushButton* physicalDriveTestButton(int queue_depth) const { return queue_depth == 1 ? cxButton42 : cxButton43; }

  QPushButton* cxButton37 = nullptr;  // "Fill drive (4MB block size)"
  QPushButton* cxButton38 = nullptr;  // "Delete testfile"
  QPushButton* cxButton39 = nullptr;  // "Perform random write"
  QPushButton* cxButton41 = nullptr;  // "Perform random read (full drive)"
  QPushButton* cxButton35 = nullptr;  // "Stop"
  QPushButton* cxButton_StartEndurance_Enterprise = nullptr;  // "Start"
  QPushButton* cxButton40 = nullptr;  // "Browse Ent results"
  QPushButton* cxButton6_Enterprise = nullptr;  // "Browse Endurance log"
  QPushButton* cxButton42 = nullptr;
  QPushButton* cxButton43 = nullptr;
  QLineEdit* physicalDrive = nullptr;

 private:
  void DriveDescribed();
  void PresetPhysicalDrive();

  PageHost& window_;
  EndurancePage& endurance_;
};

}  // namespace zv::ui
