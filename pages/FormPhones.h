#pragma once

#include <memory>

#include "pages/PageBase.h"

namespace Ui {
class formPhones;
}

class TformPhones : public TformIncl {
    Q_OBJECT

public:
    explicit TformPhones(QWidget* parent = nullptr);
    ~TformPhones() override;

private:
    std::unique_ptr<Ui::formPhones> ui_;
};
