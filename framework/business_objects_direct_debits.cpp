/*
 * Looks up direct-debit tariffs, pupil qualities and income categories by linear scans in list
 * order, so the first match wins when keys repeat. The tariff getters both go through Find, and
 * the label getters through their list's IndexOfID.
 */
#include "framework/business_objects_direct_debits.h"

namespace qor {

TDebiteur::TDebiteur(std::int64_t debiteurId, const QString& numero, Currency avancesExAnt,
                     const QString& prenom, const QString& nom)
    : nom_(nom), prenom_(prenom), numero_(numero), avancesExAnt_(avancesExAnt) {
    // DEBITEUR_ID() parses this text back to a number, so it must stay plain decimal.
    FID = QString::number(debiteurId);
}

const TTarifPrelev* TTarifsPrelev::Find(const QString& qualite, int categorie) const {
    for (int i = 0; i < Count(); ++i) {
        const TTarifPrelev& t = Items(i);
        // The pointer survives later Add calls, because each item is allocated separately, but not
        // Clear.
        if (t.QUALITE_ELEVE_ID == qualite && t.CATEGORIE_REVENU_ID == categorie) return &t;
    }
    return nullptr;
}

std::int64_t TTarifsPrelev::GetTarifID(const QString& qualite, int categorie) const {
    const TTarifPrelev* t = Find(qualite, categorie);
    return t ? t->TARIF_PRELEVEMENT_ID : -1;
}

Currency TTarifsPrelev::GetMontant(const QString& qualite, int categorie) const {
    const TTarifPrelev* t = Find(qualite, categorie);
    // Zero may also be a real tariff's amount; GetTarifID tells the two apart with -1.
    return t ? t->MONTANT : Currency();
}

int TQualites::IndexOfID(const QString& qualiteEleveId) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i).QUALITE_ELEVE_ID == qualiteEleveId) return i;
    return -1;
}

QString TQualites::GetLibelle(const QString& qualiteEleveId) const {
    const int i = IndexOfID(qualiteEleveId);
    // Items would throw EListError on -1.
    if (i < 0) return QString();
    return Items(i).QUALITE_ELEVE_ID + QStringLiteral(" - ") + Items(i).LIBELLE_LONG;
}

int TCategories::IndexOfID(int categorieRevenuId) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i).CATEGORIE_REVENU_ID == categorieRevenuId) return i;
    return -1;
}

QString TCategories::GetLibelle(int categorieRevenuId) const {
    const int i = IndexOfID(categorieRevenuId);
    if (i < 0) return QString();
    return Items(i).CODE + QStringLiteral(" - ") + Items(i).LIBELLE;
}

}  // namespace qor
