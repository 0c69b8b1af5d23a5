#pragma once
// The navigator of a read-only detail dialog shown over a list's current row: the buttons "|<",
// "<", ">", ">|" then "&Fermer", the arrow, Home and End keys moving the same way, and the moves of
// the list's row over its paged query (a row not read yet is read first; past the list's end the
// current row stays).
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <functional>

#include "platform/db/paged_query.h"

namespace qor {

struct ActionsNavigation {
    std::function<void()> premier, precedent, suivant, dernier;
};

// The button row of the navigator; "&Fermer" accepts the dialog.
QHBoxLayout* BarreNavigation(QDialog* dialogue, const ActionsNavigation& actions);
// Down, Up, Home and End run the move; false (nothing done) for any other key.
bool ToucheNavigation(const QKeyEvent* e, const ActionsNavigation& actions);

// The current row of a paged list (0-based), -1 when the list is closed or empty.
int LigneCourantePaginee(const db::PagedQuery* liste);
// Moves to `ligne`, reading the pages up to it; false (the row kept) when the list has no such row.
bool PlacerLignePaginee(db::PagedQuery* liste, int ligne);
// Reads the rest of the list, the current row kept; the number of its rows.
int LireToutPagine(db::PagedQuery* liste);

}  // namespace qor
