#pragma once

#include <memory>

#include "pages/PageBase.h"

namespace Ui {
class formGPS;
}

class TformGPS : public TformIncl {
    Q_OBJECT

public:
    explicit TformGPS(QWidget* parent = nullptr);
    ~TformGPS() override;

    bool ShownInTree() const override { return inTree_; }

private:
    std::unique_ptr<Ui::formGPS> ui_;
    bool inTree_ = false;  // set by the set-up after a connection
};
