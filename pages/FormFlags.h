#pragma once

#include <memory>

#include "pages/PageBase.h"

namespace Ui {
class formFlags;
}

class TformFlags : public TformIncl {
    Q_OBJECT

public:
    explicit TformFlags(QWidget* parent = nullptr);
    ~TformFlags() override;

private:
    std::unique_ptr<Ui::formFlags> ui_;
};
