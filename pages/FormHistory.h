#pragma once

#include <memory>

#include "pages/PageBase.h"

namespace Ui {
class formHistory;
}

class TformHistory : public TformIncl {
    Q_OBJECT

public:
    explicit TformHistory(QWidget* parent = nullptr);
    ~TformHistory() override;

private:
    std::unique_ptr<Ui::formHistory> ui_;
};
