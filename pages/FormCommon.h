#pragma once

#include <memory>

#include "pages/PageBase.h"

namespace Ui {
class formCommon;
}

class TformCommon : public TformIncl {
    Q_OBJECT

public:
    explicit TformCommon(QWidget* parent = nullptr);
    ~TformCommon() override;

private:
    std::unique_ptr<Ui::formCommon> ui_;
};
