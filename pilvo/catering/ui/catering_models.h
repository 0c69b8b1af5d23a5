#pragma once
// The item models the catering window's grids and the expense dialog's imputation grid show over the
// working tables of TdmSRH: each column's text as the grids show it (numbers without decimals, amounts
// with the year's decimals, a none amount blank, days 0 blank, the revenue type in words), and the
// text in red when the value differs from its budget-preparation copy (so a line without one shows
// red). The models read the tables afresh at each Rafraichir().
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "pilvo/catering/catering_service.h"

namespace qor::pilvo::catering {

// The text colour of a value that differs from its budget-preparation copy.
QColor CouleurDifference();

// One of the four tables of the window's grids.
class TModeleLignes : public QAbstractTableModel {
    Q_OBJECT
  public:
    TModeleLignes(TdmSRH& dm, TTable table, QObject* parent = nullptr);
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void Rafraichir();
    TTable Table() const { return table_; }
    // The column's text and whether it differs from the budget copy.
    QString Texte(int ligne, int colonne) const;
    bool Different(int ligne, int colonne) const;
    QStringList Titres() const;

  private:
    TdmSRH& dm_;
    TTable table_;
};

// The imputations of one owner.
class TModeleImputations : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TModeleImputations(TdmSRH& dm, QObject* parent = nullptr);
    void Filtrer(std::int64_t idDep);
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(lignes_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 3; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // The index in TdmSRH::Imputations() of row `ligne`.
    int Imputation(int ligne) const { return lignes_.at(static_cast<std::size_t>(ligne)); }
    QString Texte(int ligne, int colonne) const;
    bool Different(int ligne, int colonne) const;

  private:
    TdmSRH& dm_;
    std::int64_t idDep_ = 0;
    std::vector<int> lignes_;
};

// The summary: revenue label and amount, separator, expense label and amount.
class TModeleRecap : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TModeleRecap(TdmSRH& dm, QObject* parent = nullptr);
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 5; }
    QVariant data(const QModelIndex& index, int role) const override;
    void Rafraichir();
    QString Texte(int ligne, int colonne) const;
    bool Different(int ligne, int colonne) const;

  private:
    TdmSRH& dm_;
};

}  // namespace qor::pilvo::catering
