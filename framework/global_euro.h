#pragma once
// The currency settings of the financial year and their arithmetic: conversion between the accounting
// currency and a second currency, rounding, formatting with the second currency's decimals, and the
// tolerance test that decides whether a converted amount may settle an operation of origin.
// The dual-currency mode is off: Charger opens the settings query and leaves the object inactive,
// so every consumer hides its second-currency amounts; the operations still follow their rules on
// the settings as they stand.
#include <QDate>
#include <QString>
#include <memory>
#include <stdexcept>

#include "platform/text/currency.h"

namespace qor::db {
class Connection;
class Query;
}  // namespace qor::db

namespace qor {

class TGlobalEuro {
  public:
    struct Parametres {
        QString lettreComptable;  // currency of the accounts of the year
        QString lettreSeconde;    // the other currency
        QString lettreSolde;      // the letter for which ControleEcart may settle the operation of origin
        int decimalesComptables = 0;
        int decimalesSecondes = 0;
        Currency taux;  // conversion rate
        QString lettreEuro;
        int decimalesNationales = 0;
        Currency ecartLiberatoire;  // discharge tolerance
        QString libelleComptable;
        QString libelleSecond;
        QString masqueMontant;
        QDate dateBascule;
    };

    // The settings query: CONSTANTES joined with EXPRESSIONS_EURO.
    static const QString kSqlParametres;

    TGlobalEuro();
    ~TGlobalEuro();
    TGlobalEuro(const TGlobalEuro&) = delete;
    TGlobalEuro& operator=(const TGlobalEuro&) = delete;

    void SetConnection(db::Connection* connection);
    // Opens the settings query on the stored connection and leaves the dual-currency mode off;
    // true. An error while opening reaches the caller.
    bool Charger();
    bool Active() const { return active_; }

    const Parametres& Settings() const { return settings_; }
    Parametres& Settings() { return settings_; }

    // Half up on the (n+1)-th decimal for a positive amount (later decimals ignored); a negative
    // amount is cut toward zero at n decimals. n above 4 counts as 4.
    static Currency Arrondir(int n, Currency amount);
    // From the euro to the other currency or back, by the source letter; the target letter is not
    // used. A source other than the euro with a zero rate raises std::domain_error.
    Currency Convertir(const QString& source, const QString& target, Currency amount) const;
    // With thousands separators and the second currency's decimals.
    QString FormatMontant(Currency amount) const;
    // Whether the new amount B may stand for the amount of origin A (see the cases in the source);
    // `difference` receives what settles the operation of origin, 0 otherwise.
    bool ControleEcart(const QString& source, const QString& target, Currency& difference, Currency a,
                       Currency b) const;

  private:
    std::unique_ptr<db::Query> query_;
    db::Connection* connection_ = nullptr;
    bool active_ = false;
    Parametres settings_;

    bool askToSettle() const;
};

}  // namespace qor
