#pragma once
#include <QLabel>
#include <QWidget>

// The splash picture shown while start-up creates the windows.
class TsysCover : public QWidget {
    Q_OBJECT
public:
    explicit TsysCover(QWidget* parent = nullptr);
    QLabel* Image1;
};
