#pragma once
// The imputation panel of a budget-operation line, without widgets: four combos (service, domain,
// activity, account) as models, the cascade from service to account, the enabling rules, the
// available amount, the exclusion keys of the nomenclature and the lists taken from existing budget
// lines. A window binds real combo boxes to the four TPanelComboBox models (ui/); tests drive the
// models as a user does (enter, select, type).
//
// Every list query is built from constants and the panel's letters; every value (establishment,
// identifiers, codes, restriction ids, service lists) is bound.
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::pilvo::budget_decisions {

// One label and its combo box, with the identifier, reference identifier, code, reserve flag and
// section of each entry kept parallel to its items.
class TPanelComboBox {
  public:
    QStringList Items, IDs, REF_IDs, Codes, Reserves, Sections;
    int ItemIndex = -1;
    QString Text;
    bool Visible = true;
    bool Enabled = true;
    // Fired after ID or REF_ID is written.
    std::function<void()> OnIDChange;
    // Fired after any change a bound widget must show (items, selection, text, state).
    std::function<void()> OnChange;

    int Count() const { return static_cast<int>(Items.size()); }
    QString ID() const { return at(IDs); }
    QString REF_ID() const { return at(REF_IDs); }
    QString Code() const { return at(Codes); }
    QString Reserve() const { return at(Reserves); }
    QString Section() const { return at(Sections); }
    // Selects the first entry whose list value equals `v` (letter case ignored), none when absent.
    void SetID(const QString& v);
    void SetREF_ID(const QString& v);
    void SetCode(const QString& v);
    void SetItemIndex(int i);
    void SetText(const QString& t);
    void SetEnabled(bool e);
    void SetVisible(bool v);
    void Ajouter(const QString& item, const QString& id, const QString& code, const QString& reserve,
                 const QString& refId, const QString& section);
    void Vider();
    // The index of the first entry whose code equals `code` (letter case ignored), -1 when none.
    int IndexCode(const QString& code) const;

  private:
    QString at(const QStringList& l) const {
        return ItemIndex >= 0 && ItemIndex < l.size() ? l.at(ItemIndex) : QString();
    }
    void selectionner(const QStringList& l, const QString& v);
    void changer() const {
        if (OnChange) OnChange();
    }
};

enum class TPanelSide { tdsNone, tdsDepenses, tdsRecettes };
enum class TPanelLineSide { tdsEmission, tdsReception };

// The visual panel's behaviour: the four wrappers, the cascade and the enabling rules; its loaders
// and the available amount are its heirs'.
class TPanelImputation2 {
  public:
    TPanelImputation2();
    virtual ~TPanelImputation2();
    TPanelImputation2(const TPanelImputation2&) = delete;
    TPanelImputation2& operator=(const TPanelImputation2&) = delete;

    TPanelComboBox Service, Domaine, Activite, Compte;
    QString InfoCaption = QStringLiteral("Disponible :");
    bool FiltrerSaisie = false;
    bool Enabled = true;

    Currency Montant() const { return montant_; }
    void SetMontant(Currency m);
    // Fired after Montant changes (the widget shows it).
    std::function<void()> OnMontantChange;
    TPanelSide Side() const { return side_; }
    void SetSide(TPanelSide s) { side_ = s; }
    TPanelLineSide LineSide() const { return lineSide_; }
    void SetLineSide(TPanelLineSide s);
    void SetEtablissement(const QString& id) { etablissement_ = id; }
    const QString& Etablissement() const { return etablissement_; }

    // Expense-like: expenses, or no side on a receiving line; revenue-like: revenues, or no side on an
    // emitting line.
    bool ExpenseLike() const;
    bool RevenueLike() const { return !ExpenseLike(); }
    bool Emission() const { return lineSide_ == TPanelLineSide::tdsEmission; }

    // What the combos' events do.
    virtual void DoServiceSelect();
    virtual void DoServiceChange();
    virtual void DoDomaineEnter();
    virtual void DoDomaineSelect();
    virtual void DoDomaineChange();
    virtual void DoActiviteEnter();
    virtual void DoActiviteSelect();
    virtual void DoActiviteChange();
    virtual void DoCompteEnter();
    virtual void DoCompteSelect();
    virtual void DoCompteChange();
    // The key filter of the domain and activity combos: the character to insert, or a null character
    // when the key is dropped. `avant` and `apres` are the combo's text around its selection.
    QChar FiltrerCaractere(bool activite, QChar c, const QString& avant, const QString& apres) const;

    // What a user does, for the code that has no widgets: pick the entry of an index, type a text.
    void Choisir(TPanelComboBox& combo, int index);
    bool ChoisirCode(TPanelComboBox& combo, const QString& code);
    void Taper(TPanelComboBox& combo, const QString& texte);

    virtual void RemplirDomaines();
    virtual void RemplirActivites();
    virtual void RemplirComptes();
    void ViderCombos(TPanelComboBox* a, TPanelComboBox* b, TPanelComboBox* c);

    virtual void ChargerServicesEmission(std::int64_t serviceId) = 0;
    virtual void ChargerDomainesEmission() = 0;
    virtual void ChargerActivitesEmission() = 0;
    virtual void ChargerComptesEmission() = 0;
    virtual void ChargerServicesReception(std::int64_t serviceId) = 0;
    virtual void ChargerDomainesReception() = 0;
    virtual void ChargerActivitesReception() = 0;
    virtual void ChargerComptesReception() = 0;
    virtual void MajDisponible() = 0;

  protected:
    void chargerDomaines();
    void chargerActivites();
    void chargerComptes();

  private:
    Currency montant_;
    TPanelSide side_ = TPanelSide::tdsNone;
    TPanelLineSide lineSide_ = TPanelLineSide::tdsEmission;
    QString etablissement_;
};

// The database part: connection, the user's restriction ids, the exclusion keys and the filling of
// a combo from a list query (columns ID, CODE, LIB, RESERVE, optionally REF_ID and SECTION).
class TDBPanelImputation : public TPanelImputation2 {
  public:
    db::Connection* Connection() const { return connection_; }
    // Stores the connection and loads the exclusion keys.
    void SetConnection(db::Connection* c);
    int Restriction_Service_ID = 0, Restriction_Domaine_ID = 0, Restriction_Activite_ID = 0;
    const QSet<QString>& Exclusions() const { return exclusions_; }
    bool EstAutorise(const QString& cle) const { return !exclusions_.contains(cle.toUpper()); }
    bool EstBase2013();
    // Fills the wrapper from the query, skipping the entries whose key A or B (prefix + "|" + the first
    // n characters of CODE) is an exclusion key. The shown text: code, no-break space, "-",
    // no-break space, label.
    void RemplirCombo(TPanelComboBox& combo, const QString& sql, const db::NamedValues& valeurs, int n,
                      const QString& prefixeA = QString(), const QString& prefixeB = QString());
    static QString Separateur();

  protected:
    db::Connection& connexion();
    void ChargerExclusions();

  private:
    db::Connection* connection_ = nullptr;
    QSet<QString> exclusions_;
};

// Accessors of the selected entries and the lists of existing budget lines.
class TDBPanelImputationBudget : public TDBPanelImputation {
  public:
    int CodeOperationID = -1;
    std::function<QString()> OnSQLServiceRestriction, OnSQLDomaineRestriction, OnSQLActiviteRestriction,
        OnSQLCompteRestriction;

    std::int64_t GetServiceID() const { return idDe(Service); }
    QString GetServiceCode() const { return Service.ItemIndex < 0 ? QString() : Service.Code(); }
    std::int64_t GetDomaineID() const { return idDe(Domaine); }
    QString GetDomaineCode() const { return Domaine.ItemIndex < 0 ? QString() : Domaine.Code(); }
    std::int64_t GetActiviteID() const { return idDe(Activite); }
    std::int64_t GetCompteID() const { return idDe(Compte); }

    // The SQL utilisation condition on a service list aliased SR.
    virtual QString ConditionUtilisation() const;
    // The extra condition of the activities of existing budget lines (its values added to `v`).
    virtual QString RestrictionActivite(db::NamedValues& v);

    void ChargerServicesBudget();
    void ChargerDomainesBudget();
    void ChargerActivitesBudget();
    void ChargerComptesBudget();

  protected:
    static std::int64_t idDe(const TPanelComboBox& c);
    // ":name" conditions on the selected domain and activity (null when none), with their values.
    QString conditionDomaine(const QString& prefixe, db::NamedValues& v) const;
    QString conditionActivite(const QString& prefixe, db::NamedValues& v) const;
};

}  // namespace qor::pilvo::budget_decisions
