#pragma once
// A table held in memory only: typed columns declared at creation, rows appended one at a time. The
// budget statements lay their results out in it and the prints read it as their data source. Amounts
// stay exact (Currency); a text keeps at most its column's declared size.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

#include "platform/report/data_source.h"
#include "platform/text/currency.h"

namespace qor::pilvo::statements {

enum class TypeColonne { Texte, Entier, Montant, DateHeure };

struct ColonneTravail {
    QString nom;
    TypeColonne type = TypeColonne::Texte;
    int taille = 0;  // characters kept, for a text
};

class TableTravail : public report::DataSource {
  public:
    explicit TableTravail(std::vector<ColonneTravail> colonnes);

    // Starts a new row, every cell null, then set its cells and post it.
    void Ajouter();
    void Valeur(const QString& colonne, const QString& texte);
    void Valeur(const QString& colonne, int entier);
    void Valeur(const QString& colonne, Currency montant);
    void Valeur(const QString& colonne, const QDateTime& date);
    void Poster();

    int NombreLignes() const { return static_cast<int>(lignes_.size()); }
    bool Vide() const { return lignes_.empty(); }
    const std::vector<ColonneTravail>& Colonnes() const { return colonnes_; }
    // Typed reads by column name (a null cell reads as "", 0 or an invalid date).
    QString Texte(int ligne, const QString& colonne) const;
    int Entier(int ligne, const QString& colonne) const;
    Currency Montant(int ligne, const QString& colonne) const;
    QDateTime Date(int ligne, const QString& colonne) const;
    bool Nul(int ligne, const QString& colonne) const;

    int rowCount() const override { return NombreLignes(); }
    int columnCount() const override { return static_cast<int>(colonnes_.size()); }
    QString columnName(int column) const override { return colonnes_.at(static_cast<size_t>(column)).nom; }
    bool isNull(int row, int column) const override;
    QVariant value(int row, int column) const override;
    Currency currency(int row, int column) const override;

  private:
    int indice(const QString& colonne) const;
    void poser(const QString& colonne, QVariant v);

    std::vector<ColonneTravail> colonnes_;
    QHash<QString, int> indices_;  // by the exact name; other spellings are searched
    std::vector<std::vector<QVariant>> lignes_;
    std::vector<QVariant> courante_;
    bool enCours_ = false;
};

}  // namespace qor::pilvo::statements
