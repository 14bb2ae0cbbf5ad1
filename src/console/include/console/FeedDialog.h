#pragma once
// 「フィードを読み込む」: a file dialog that takes a feed's .zip or its folder. A folder holding
// stops.txt is taken as it is (picked, or its path typed and Enter) instead of being opened.

#include <QFileDialog>

namespace fb::console {

class FeedDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit FeedDialog(QWidget* parent = nullptr, const QString& startFolder = {});

    // The zip or folder chosen; empty until accepted.
    QString chosenPath() const { return chosen_; }

    static bool isFeedFolder(const QString& path);

public slots:
    void accept() override;

private:
    QString chosen_;
};

}  // namespace fb::console
