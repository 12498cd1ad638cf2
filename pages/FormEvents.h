#pragma once

#include <memory>

#include "pages/PageBase.h"

namespace Ui {
class formEvents;
}

class TformEvents : public TformIncl {
    Q_OBJECT

public:
    explicit TformEvents(QWidget* parent = nullptr);
    ~TformEvents() override;

private:
    std::unique_ptr<Ui::formEvents> ui_;
};
