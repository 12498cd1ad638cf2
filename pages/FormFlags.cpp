#include "pages/FormFlags.h"

#include "ui_FormFlags.h"

TformFlags::TformFlags(QWidget* parent) : TformIncl(parent), ui_(std::make_unique<Ui::formFlags>()) {
    ui_->setupUi(this);
}

TformFlags::~TformFlags() = default;
