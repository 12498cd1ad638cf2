#pragma once

#include <QDialog>

// "О программе": a picture, what the program is, where its manual is.
class TFormAbout : public QDialog {
    Q_OBJECT

public:
    explicit TFormAbout(QWidget* parent = nullptr);
};
