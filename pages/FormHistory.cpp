#include "pages/FormHistory.h"

#include "ui_FormHistory.h"

TformHistory::TformHistory(QWidget* parent) : TformIncl(parent), ui_(std::make_unique<Ui::formHistory>()) {
    ui_->setupUi(this);
}

TformHistory::~TformHistory() = default;
