#include "pages/FormGps.h"

#include "ui_FormGps.h"

TformGPS::TformGPS(QWidget* parent) : TformIncl(parent), ui_(std::make_unique<Ui::formGPS>()) {
    ui_->setupUi(this);
}

TformGPS::~TformGPS() = default;
