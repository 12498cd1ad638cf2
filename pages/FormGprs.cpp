#include "pages/FormGprs.h"

#include "ui_FormGprs.h"

TformGPRS::TformGPRS(QWidget* parent) : TformIncl(parent), ui_(std::make_unique<Ui::formGPRS>()) {
    ui_->setupUi(this);
}

TformGPRS::~TformGPRS() = default;
