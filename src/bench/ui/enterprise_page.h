#pragma once
// The "Enterprise Benchmarks" page: the 8K random read row with its
// "Start 8K" button and the 64K sequential write row headed by its
// "Seq 64K" button. Developer mode shows its tab; the menu item
// "SSD Enterprise Benchmark" brings it to the front.

#include <QWidget>

class QPushButton;

namespace zv::ui {

class EnterprisePage : public QWidget {
  Q_OBJECT

 public:
  explicit EnterprisePage(QWidget* parent = nullptr);

  QPushButton* cxButton_8K = nullptr;  // "Start 8K"
  QPushButton* cxButton11 = nullptr;   // "Seq 64K"
};

}  // namespace zv::ui
