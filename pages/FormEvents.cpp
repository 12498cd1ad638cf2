#include "pages/FormEvents.h"

#include "ui_FormEvents.h"

TformEvents::TformEvents(QWidget* parent) : TformIncl(parent), ui_(std::make_unique<Ui::formEvents>()) {
    ui_->setupUi(this);
}

TformEvents::~TformEvents() = default;
