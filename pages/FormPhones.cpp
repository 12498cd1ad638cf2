#include "pages/FormPhones.h"

#include "ui_FormPhones.h"

TformPhones::TformPhones(QWidget* parent) : TformIncl(parent), ui_(std::make_unique<Ui::formPhones>()) {
    ui_->setupUi(this);
}

TformPhones::~TformPhones() = default;
