#pragma once

#include <memory>

#include "pages/PageBase.h"

namespace Ui {
class formGPRS;
}

class TformGPRS : public TformIncl {
    Q_OBJECT

public:
    explicit TformGPRS(QWidget* parent = nullptr);
    ~TformGPRS() override;

private:
    std::unique_ptr<Ui::formGPRS> ui_;
};
