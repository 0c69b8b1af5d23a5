#pragma once
// What the direct debits of school fees look up: the debtor row of the debtor grid, and the tariffs,
// pupil qualities and income categories by which a pupil's direct debits are priced. The direct-debit
// data modules fill the lists.
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/items.h"
#include "platform/text/currency.h"

namespace qor {

// A person financially responsible for pupils (key DEBITEUR_ID in decimal).
class TDebiteur : public TItemUpdatable {
  public:
    TDebiteur() = default;
    // State new.
    TDebiteur(std::int64_t debiteurId, const QString& numero, Currency avancesExAnt, const QString& prenom,
              const QString& nom);

    const QString& NOM() const { return nom_; }
    const QString& PRENOM() const { return prenom_; }
    // Advances carried from earlier years.
    Currency AVANCES_EX_ANT() const { return avancesExAnt_; }
    const QString& NUMERO() const { return numero_; }
    std::int64_t DEBITEUR_ID() const { return FID.toLongLong(); }
    void SetNom(const QString& v) { SetTracked(nom_, v); }
    void SetPrenom(const QString& v) { SetTracked(prenom_, v); }
    void SetAvancesExAnt(Currency v) { SetTracked(avancesExAnt_, v); }
    void SetNumero(const QString& v) { SetTracked(numero_, v); }

    // The rest of the row, as the debtor windows load and save it (plain values).
    QString ETABLISSEMENT_ID, ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE, TITULAIRE_COMPTE, COMMENTAIRE;
    bool OK_POUR_PRELEVER = false;
    QDate DEBUT_PRELEV;                  // invalid: none
    Currency VERSE, UTILISE, DEGAGE;     // advances paid in, used and released
    Currency MONTANT_ECHEANCIER;
    QDate DATE_ECHEANCIER;
    std::int64_t MANDAT_SEPA_ID = 0;     // 0: none
    // AVANCES_EX_ANT + VERSE - UTILISE - DEGAGE.
    Currency TotalAvances() const { return avancesExAnt_ + VERSE - UTILISE - DEGAGE; }

  private:
    QString nom_, prenom_, numero_;
    Currency avancesExAnt_;
};

struct TTarifPrelev {
    std::int64_t TARIF_PRELEVEMENT_ID = 0;
    QString QUALITE_ELEVE_ID;
    int CATEGORIE_REVENU_ID = 0;
    Currency MONTANT;
};

struct TQualite {
    QString QUALITE_ELEVE_ID;
    QString LIBELLE_LONG;
};

struct TCategorie {
    int CATEGORIE_REVENU_ID = 0;
    QString CODE;
    QString LIBELLE;
};

// An owning list of plain objects, in insertion order.
template <class T>
class TObjectList {
  public:
    T& Add(T item) {
        items_.push_back(std::make_unique<T>(std::move(item)));
        return *items_.back();
    }
    int Count() const { return static_cast<int>(items_.size()); }
    // EListError for an index outside the list.
    T& Items(int index) const {
        if (index < 0 || index >= Count())
            throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(index));
        return *items_[static_cast<std::size_t>(index)];
    }
    void Clear() { items_.clear(); }

  private:
    std::vector<std::unique_ptr<T>> items_;
};

class TTarifsPrelev : public TObjectList<TTarifPrelev> {
  public:
    // The first tariff, in list order, of exactly that quality and of that category; null when none.
    const TTarifPrelev* Find(const QString& qualite, int categorie) const;
    // Its key, -1 when none.
    std::int64_t GetTarifID(const QString& qualite, int categorie) const;
    // Its amount, 0 when none.
    Currency GetMontant(const QString& qualite, int categorie) const;
};

class TQualites : public TObjectList<TQualite> {
  public:
    // Index of the first quality with exactly that identifier (letter case counts); -1 when none.
    int IndexOfID(const QString& qualiteEleveId) const;
    // Identifier, " - " and long label; empty when none.
    QString GetLibelle(const QString& qualiteEleveId) const;
};

class TCategories : public TObjectList<TCategorie> {
  public:
    int IndexOfID(int categorieRevenuId) const;
    // Code, " - " and label; empty when none.
    QString GetLibelle(int categorieRevenuId) const;
};

}  // namespace qor
