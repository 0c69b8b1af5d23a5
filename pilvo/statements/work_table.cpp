/*
 * Stores rows as vectors of variants beside a list of column descriptions, and turns a column name
 * into a position before a cell is touched by name. Writing goes through one pending row: Ajouter
 * opens it, the Valeur overloads fill it through poser, and Poster moves it into the stored rows.
 * Writing or posting with no open row throws, as does an unknown column name.
 */
#include "pilvo/statements/work_table.h"

#include <stdexcept>

namespace qor::pilvo::statements {

TableTravail::TableTravail(std::vector<ColonneTravail> colonnes) : colonnes_(std::move(colonnes)) {
    // An exact name given twice keeps the later index here, since inserting replaces the earlier
    // entry.
    for (size_t i = 0; i < colonnes_.size(); ++i) indices_.insert(colonnes_[i].nom, static_cast<int>(i));
}

int TableTravail::indice(const QString& colonne) const {
    const auto it = indices_.constFind(colonne);
    if (it != indices_.constEnd()) return it.value();
    // Only a name whose case differs from the declaration gets here; the first column that matches
    // wins.
    for (size_t i = 0; i < colonnes_.size(); ++i)
        if (colonnes_[i].nom.compare(colonne, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    throw std::logic_error("TableTravail: unknown column " + colonne.toStdString());
}

void TableTravail::Ajouter() {
    // Calling this again before Poster drops the cells already set in the pending row.
    courante_.assign(colonnes_.size(), QVariant());
    enCours_ = true;
}

void TableTravail::poser(const QString& colonne, QVariant v) {
    if (!enCours_) throw std::logic_error("TableTravail: no row being appended");
    courante_[static_cast<size_t>(indice(colonne))] = std::move(v);
}

void TableTravail::Valeur(const QString& colonne, const QString& texte) {
    const ColonneTravail& c = colonnes_[static_cast<size_t>(indice(colonne))];
    // A size of 0 means no limit; with a size of 5, "Fournitures" is stored as "Fourn".
    poser(colonne, c.taille > 0 ? texte.left(c.taille) : texte);
}

void TableTravail::Valeur(const QString& colonne, int entier) { poser(colonne, entier); }

void TableTravail::Valeur(const QString& colonne, Currency montant) { poser(colonne, QVariant::fromValue(montant)); }

void TableTravail::Valeur(const QString& colonne, const QDateTime& date) {
    // An invalid date is stored as a null cell, so isNull reports it.
    poser(colonne, date.isValid() ? QVariant(date) : QVariant());
}

void TableTravail::Poster() {
    if (!enCours_) throw std::logic_error("TableTravail: no row being appended");
    lignes_.push_back(std::move(courante_));
    courante_.clear();
    enCours_ = false;
}

bool TableTravail::isNull(int row, int column) const {
    // A negative index becomes a huge unsigned one, so at() throws for it as for one past the end.
    return !lignes_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)).isValid();
}

QVariant TableTravail::value(int row, int column) const {
    const QVariant& v = lignes_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
    // A date-time prints as the date the documents show.
    if (v.isValid() && colonnes_[static_cast<size_t>(column)].type == TypeColonne::DateHeure) return v.toDateTime().date();
    return v;
}

Currency TableTravail::currency(int row, int column) const {
    const QVariant& v = lignes_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
    return report::toCurrency(v);
}

bool TableTravail::Nul(int ligne, const QString& colonne) const { return isNull(ligne, indice(colonne)); }

QString TableTravail::Texte(int ligne, const QString& colonne) const {
    return lignes_.at(static_cast<size_t>(ligne)).at(static_cast<size_t>(indice(colonne))).toString();
}

int TableTravail::Entier(int ligne, const QString& colonne) const {
    return lignes_.at(static_cast<size_t>(ligne)).at(static_cast<size_t>(indice(colonne))).toInt();
}

Currency TableTravail::Montant(int ligne, const QString& colonne) const { return currency(ligne, indice(colonne)); }

QDateTime TableTravail::Date(int ligne, const QString& colonne) const {
    // Keeps the time of day, which value() drops for a date-time column.
    return lignes_.at(static_cast<size_t>(ligne)).at(static_cast<size_t>(indice(colonne))).toDateTime();
}

}  // namespace qor::pilvo::statements
