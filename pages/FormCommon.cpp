#include "pages/FormCommon.h"

#include "ui_FormCommon.h"

TformCommon::TformCommon(QWidget* parent) : TformIncl(parent), ui_(std::make_unique<Ui::formCommon>()) {
    ui_->setupUi(this);
}

TformCommon::~TformCommon() = default;
