#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QMimeData;

// A panel that turns files dropped on it (from a file manager) into one event carrying their
// full local paths in the order of the drop.
class TDropPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool DragDrogAccept READ GetDragDropAccept WRITE SetDragDropAccept)

public:
    using TDropFilesEvent =
        std::function<void(TDropPanel& Sender, int iFiles, const QStringList& DropFileNames)>;

    explicit TDropPanel(QWidget* parent = nullptr);

    bool GetDragDropAccept() const;
    void SetDragDropAccept(bool value);

    TDropFilesEvent OnDropFiles;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The local files a drop carries, in order; other kinds of URL are left out.
QStringList DroppedLocalFiles(const QMimeData* data);
