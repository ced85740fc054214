/*
 * Accepts drags only when they carry at least one local file. On drop, it hands those paths and
 * their count to OnDropFiles.
 */
#include "DPanel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

QStringList DroppedLocalFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

// Drops start refused; the owner turns them on through SetDragDropAccept.
TDropPanel::TDropPanel(QWidget* parent) : QWidget(parent) { SetDragDropAccept(false); }

bool TDropPanel::GetDragDropAccept() const { return acceptDrops(); }

void TDropPanel::SetDragDropAccept(bool value) { setAcceptDrops(value); }

void TDropPanel::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedLocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TDropPanel::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedLocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TDropPanel::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedLocalFiles(event->mimeData());
    if (files.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    if (OnDropFiles) {
        // With no handler set the drop is still accepted, but nothing else happens.
        OnDropFiles(*this, int(files.size()), files);
    }
}
