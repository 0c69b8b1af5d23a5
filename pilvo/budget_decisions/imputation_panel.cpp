/*
 * Keeps four linked choice lists (service, domain, activity, account) consistent, and fills them
 * from budget lines through SQL. Choosing an entry empties the lists below it, sets which of them
 * can be used and recomputes the available amount through MajDisponible. On an emitting line a
 * lower list loads when its combo is entered; on a receiving line choosing a service fills the
 * lower lists at once. The loaders read the current selections for their bound values and
 * exclusion keys, so a selection must be set before its handler or a lower loader runs.
 */
#include "pilvo/budget_decisions/imputation_panel.h"

#include <stdexcept>

#include "platform/db/query.h"

namespace qor::pilvo::budget_decisions {

// ---- TPanelComboBox ----

void TPanelComboBox::selectionner(const QStringList& l, const QString& v) {
    // Resetting first means a value that is not found leaves no selection and an empty text, never
    // the previous entry. The index found in one list is used on Items, which works only while the
    // lists stay parallel.
    ItemIndex = -1;
    for (int i = 0; i < l.size(); ++i)
        if (l.at(i).compare(v, Qt::CaseInsensitive) == 0) {
            ItemIndex = i;
            break;
        }
    Text = ItemIndex >= 0 ? Items.at(ItemIndex) : QString();
}

void TPanelComboBox::SetID(const QString& v) {
    selectionner(IDs, v);
    // OnChange fires before OnIDChange, so a bound widget is up to date when the identifier
    // listener runs. Both fire even when the value was not found. SetCode, SetItemIndex and
    // SetText do not fire OnIDChange.
    changer();
    if (OnIDChange) OnIDChange();
}

void TPanelComboBox::SetREF_ID(const QString& v) {
    selectionner(REF_IDs, v);
    changer();
    if (OnIDChange) OnIDChange();
}

void TPanelComboBox::SetCode(const QString& v) {
    selectionner(Codes, v);
    changer();
}

void TPanelComboBox::SetItemIndex(int i) {
    // An index outside the list counts as no selection: with 3 items, both 3 and -1 give -1 and an
    // empty text.
    ItemIndex = i >= 0 && i < Items.size() ? i : -1;
    Text = ItemIndex >= 0 ? Items.at(ItemIndex) : QString();
    changer();
}

void TPanelComboBox::SetText(const QString& t) {
    Text = t;
    // The typed text is kept even when it matches nothing; ItemIndex is then -1, which is what the
    // Do...Change handlers test. This match is exact and case-sensitive, unlike the one in
    // selectionner.
    ItemIndex = static_cast<int>(Items.indexOf(t));
    changer();
}

void TPanelComboBox::SetEnabled(bool e) {
    Enabled = e;
    changer();
}

void TPanelComboBox::SetVisible(bool v) {
    Visible = v;
    changer();
}

// Appends one value to each of the six lists so that an index means the same entry in all of them.
// It does not fire OnChange; RemplirCombo notifies once after its loop.
void TPanelComboBox::Ajouter(const QString& item, const QString& id, const QString& code, const QString& reserve,
                             const QString& refId, const QString& section) {
    Items << item;
    IDs << id;
    Codes << code;
    Reserves << reserve;
    REF_IDs << refId;
    Sections << section;
}

void TPanelComboBox::Vider() {
    Items.clear();
    IDs.clear();
    REF_IDs.clear();
    Codes.clear();
    Reserves.clear();
    Sections.clear();
    ItemIndex = -1;
    Text.clear();
    changer();
}

int TPanelComboBox::IndexCode(const QString& code) const {
    // Only the code looked for is trimmed; the stored codes are compared as they were loaded.
    for (int i = 0; i < Codes.size(); ++i)
        if (Codes.at(i).compare(code.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// ---- TPanelImputation2 ----

TPanelImputation2::TPanelImputation2() {
    // Written directly rather than through SetEnabled, so no callback fires. Service stays enabled
    // because it is the start of the cascade.
    Domaine.Enabled = Activite.Enabled = Compte.Enabled = false;
}

TPanelImputation2::~TPanelImputation2() = default;

void TPanelImputation2::SetMontant(Currency m) {
    montant_ = m;
    if (OnMontantChange) OnMontantChange();
}

void TPanelImputation2::SetLineSide(TPanelLineSide s) {
    lineSide_ = s;
    Compte.SetVisible(s == TPanelLineSide::tdsEmission);
}

bool TPanelImputation2::ExpenseLike() const {
    // With no side set, the line side decides: a receiving line behaves as an expense, an emitting
    // one as a revenue.
    return side_ == TPanelSide::tdsDepenses || (side_ == TPanelSide::tdsNone && !Emission());
}

void TPanelImputation2::chargerDomaines() {
    if (Emission())
        ChargerDomainesEmission();
    else
        ChargerDomainesReception();
}

void TPanelImputation2::chargerActivites() {
    if (Emission())
        ChargerActivitesEmission();
    else
        ChargerActivitesReception();
}

void TPanelImputation2::chargerComptes() {
    if (Emission())
        ChargerComptesEmission();
    else
        ChargerComptesReception();
}

// Null pointers are skipped, so callers pass one to three combos. Only the items, selection and
// text are cleared; identifiers, codes and the other parallel lists stay until Vider. The
// accessors still return empty strings because ItemIndex is -1, and a zero Count makes ChoisirCode
// reload the list.
void TPanelImputation2::ViderCombos(TPanelComboBox* a, TPanelComboBox* b, TPanelComboBox* c) {
    for (TPanelComboBox* x : {a, b, c})
        if (x) {
            x->Items.clear();
            x->ItemIndex = -1;
            x->Text.clear();
            if (x->OnChange) x->OnChange();
        }
}

void TPanelImputation2::DoServiceSelect() {
    ViderCombos(&Domaine, &Activite, &Compte);
    // A receiving line fills its lower lists straight away, while an emitting line waits for the
    // Enter handlers.
    if (!Emission()) RemplirDomaines();
    const bool choisi = Service.ItemIndex >= 0;
    // An expense opens only the domain here, and the activity follows once a domain is chosen. A
    // revenue opens all three at once, since its domain and activity may stay empty.
    if (ExpenseLike()) {
        Domaine.SetEnabled(choisi);
    } else {
        Domaine.SetEnabled(choisi);
        Activite.SetEnabled(choisi);
        Compte.SetEnabled(choisi);
    }
    MajDisponible();
}

void TPanelImputation2::DoServiceChange() {
    // Typed text that matches an entry needs nothing here. Only a lost selection clears and
    // disables the lower combos.
    if (Service.ItemIndex >= 0) return;
    ViderCombos(&Domaine, &Activite, &Compte);
    Domaine.SetEnabled(false);
    Activite.SetEnabled(false);
    Compte.SetEnabled(false);
    MajDisponible();
}

void TPanelImputation2::DoDomaineEnter() { chargerDomaines(); }

void TPanelImputation2::DoDomaineSelect() {
    ViderCombos(&Activite, &Compte, nullptr);
    // On the revenue side the activity is usable without a domain; conditionDomaine then searches
    // for lines whose domain is null.
    Activite.SetEnabled(Domaine.ItemIndex >= 0 || Side() == TPanelSide::tdsRecettes);
    MajDisponible();
}

void TPanelImputation2::DoDomaineChange() {
    if (Domaine.ItemIndex >= 0) return;
    ViderCombos(&Activite, &Compte, nullptr);
    Activite.SetEnabled(RevenueLike());
    MajDisponible();
}

void TPanelImputation2::DoActiviteEnter() { chargerActivites(); }

void TPanelImputation2::DoActiviteSelect() {
    ViderCombos(&Compte, nullptr, nullptr);
    MajDisponible();
}

void TPanelImputation2::DoActiviteChange() {
    if (Activite.ItemIndex >= 0) return;
    ViderCombos(&Compte, nullptr, nullptr);
    MajDisponible();
}

void TPanelImputation2::DoCompteEnter() { chargerComptes(); }

void TPanelImputation2::DoCompteSelect() { MajDisponible(); }

void TPanelImputation2::DoCompteChange() {
    if (Compte.ItemIndex >= 0) return;
    MajDisponible();
}

// Accepts unaccented letters, digits, backspace, space, hyphen and underscore, and returns letters
// in upper case. For an activity, the text as it would read after insertion must begin with 0, 1
// or 2: typing "a" after "1" gives "A", since "1A" is valid, but "3" in an empty field is dropped.
QChar TPanelImputation2::FiltrerCaractere(bool activite, QChar c, const QString& avant, const QString& apres) const {
    const bool accepte = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b') || c == QLatin1Char(' ') ||
                         c == QLatin1Char('-') || c == QLatin1Char('_');
    if (!accepte) return QChar();
    const QChar haut = c.toUpper();
    if (activite) {
        // The candidate always contains the new character, so reading its first position is valid
        // even when both sides are empty.
        const QString candidat = avant + haut + apres;
        const QChar premier = candidat.at(0);
        if (premier != QLatin1Char('0') && premier != QLatin1Char('1') && premier != QLatin1Char('2')) return QChar();
    }
    return haut;
}

void TPanelImputation2::Choisir(TPanelComboBox& combo, int index) {
    // The selection is set before the handler, which reads ItemIndex. Handlers are chosen by the
    // address of the combo, so it must be one of this panel's own members; anything other than the
    // first three is handled as Compte.
    combo.SetItemIndex(index);
    if (&combo == &Service)
        DoServiceSelect();
    else if (&combo == &Domaine)
        DoDomaineSelect();
    else if (&combo == &Activite)
        DoActiviteSelect();
    else
        DoCompteSelect();
}

bool TPanelImputation2::ChoisirCode(TPanelComboBox& combo, const QString& code) {
    // Lower lists are normally filled on entry, so an empty one is loaded before the search.
    // Service is not loaded here and must already be filled. An unknown code returns false without
    // running the selection handler.
    if (&combo == &Domaine && Domaine.Count() == 0) DoDomaineEnter();
    if (&combo == &Activite && Activite.Count() == 0) DoActiviteEnter();
    if (&combo == &Compte && Compte.Count() == 0) DoCompteEnter();
    const int i = combo.IndexCode(code);
    if (i < 0) return false;
    Choisir(combo, i);
    return true;
}

void TPanelImputation2::Taper(TPanelComboBox& combo, const QString& texte) {
    combo.SetText(texte);
    if (&combo == &Service)
        DoServiceChange();
    else if (&combo == &Domaine)
        DoDomaineChange();
    else if (&combo == &Activite)
        DoActiviteChange();
    else
        DoCompteChange();
}

void TPanelImputation2::RemplirDomaines() {
    Domaine.Vider();
    chargerDomaines();
    // A single domain is chosen automatically and the filling goes on to the activities.
    // SetItemIndex only notifies the widget and does not run DoDomaineSelect, hence the explicit
    // call. With two or more domains the activity list stays empty until it is loaded later.
    if (Domaine.Count() == 1) {
        Domaine.SetItemIndex(0);
        RemplirActivites();
    }
    if (Domaine.Count() >= 1) {
        Domaine.SetEnabled(true);
        Activite.SetEnabled(true);
    }
}

void TPanelImputation2::RemplirActivites() {
    Activite.Vider();
    chargerActivites();
    // Same rule as for domains: a single activity is selected and leads on to the accounts.
    if (Activite.Count() == 1) {
        Activite.SetItemIndex(0);
        RemplirComptes();
    }
    if (Activite.Count() >= 1) {
        Activite.SetEnabled(true);
        Compte.SetEnabled(true);
    }
}

void TPanelImputation2::RemplirComptes() {
    Compte.Vider();
    chargerComptes();
    // The cascade ends here: even a single account is left for the user to choose.
    if (Compte.Count() >= 1) Compte.SetEnabled(true);
}

// ---- TDBPanelImputation ----

QString TDBPanelImputation::Separateur() {
    // These no-break spaces are part of the item text, so a text typed with ordinary spaces does
    // not match in SetText.
    return QString(QChar(0xA0)) + QLatin1Char('-') + QChar(0xA0);
}

db::Connection& TDBPanelImputation::connexion() {
    if (!connection_) throw std::runtime_error("La connexion n'est pas affecté - DBPanelImputation");
    return *connection_;
}

void TDBPanelImputation::SetConnection(db::Connection* c) {
    connection_ = c;
    // The pointer is kept but not owned, so the connection must outlive its use by the panel.
    // Passing null loads nothing and leaves the present keys in place.
    if (c) ChargerExclusions();
}

bool TDBPanelImputation::EstBase2013() {
    return db::ScalarString(connexion(), QStringLiteral("SELECT DATABASE()")).compare(QLatin1String("qor2013"),
                                                                                     Qt::CaseInsensitive) == 0;
}

void TDBPanelImputation::ChargerExclusions() {
    // On this base no keys are loaded, and RemplirCombo does not filter while the set is empty.
    if (EstBase2013()) return;
    exclusions_.clear();
    // Builds one key per row: the prefix, then each trimmed column after a "|", in upper case. A
    // row "sbn ", "vstock" under SD becomes "SD|SBN|VSTOCK". EstAutorise also upper-cases its
    // argument, so letter case never matters.
    auto ajouter = [&](const QString& sql, const QString& prefixe) {
        auto q = db::OpenStatement(connexion(), sql);
        for (q->First(); !q->Eof(); q->Next()) {
            QString cle = prefixe;
            for (int i = 0; i < q->FieldCount(); ++i) cle += QLatin1Char('|') + q->Fields(i).AsString().trimmed();
            exclusions_.insert(cle.toUpper());
        }
    };
    ajouter(QStringLiteral("SELECT SERVICE_CODE, DOMAINE_CODE FROM SERVICES_DOMAINES"), QStringLiteral("SD"));
    ajouter(QStringLiteral("SELECT SERVICE_CODE, ACTIVITE_CODE FROM SERVICES_ACTIVITES"), QStringLiteral("SA"));
    // The activities a special domain may not be combined with, recorded with their domain so that a
    // key built from the chosen domain matches them.
    ajouter(QStringLiteral("SELECT DISTINCT DOMAINE, ACTIVITE FROM DOMAINES_ACTIVITES_COMPTES WHERE DOMAINE IN "
                           "('OP-SPE', 'VECOUR', 'VSTOCK')"),
            QStringLiteral("DA"));
    ajouter(QStringLiteral("SELECT DISTINCT CODE FROM DOMAINES WHERE CODE IN ('OP-SPE', 'VSTOCK')"), QStringLiteral("D1|1"));
}

void TDBPanelImputation::RemplirCombo(TPanelComboBox& combo, const QString& sql, const db::NamedValues& valeurs, int n,
                                      const QString& prefixeA, const QString& prefixeB) {
    auto q = db::OpenStatement(connexion(), sql, valeurs);
    combo.Vider();
    // REF_ID and SECTION are optional columns; when the query lacks them, empty strings are stored
    // so the lists stay parallel.
    const bool avecRef = q->FindField(QStringLiteral("REF_ID")) != nullptr;
    const bool avecSection = q->FindField(QStringLiteral("SECTION")) != nullptr;
    const bool filtrer = !exclusions_.isEmpty();
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = q->FieldByName("CODE").AsString();
        if (filtrer) {
            // The code is cut to n characters before the lookup: with n = 5 and prefix "SA|SBN",
            // activity "12345678" is tested as "SA|SBN|12345". An empty prefix skips its test, and
            // either key is enough to leave the row out.
            const QString debut = code.left(n);
            if (!prefixeA.isEmpty() && !EstAutorise(prefixeA + QLatin1Char('|') + debut)) continue;
            if (!prefixeB.isEmpty() && !EstAutorise(prefixeB + QLatin1Char('|') + debut)) continue;
        }
        combo.Ajouter(code + Separateur() + q->FieldByName("LIB").AsString(), q->FieldByName("ID").AsString(), code,
                      q->FieldByName("RESERVE").AsString(), avecRef ? q->FieldByName("REF_ID").AsString() : QString(),
                      avecSection ? q->FieldByName("SECTION").AsString() : QString());
    }
    if (combo.OnChange) combo.OnChange();
}

// ---- TDBPanelImputationBudget ----

std::int64_t TDBPanelImputationBudget::idDe(const TPanelComboBox& c) {
    // -1 stands for no selection and for an identifier that is not a number; the condition
    // builders turn it into IS NULL.
    if (c.ItemIndex < 0) return -1;
    bool ok = false;
    const std::int64_t id = c.ID().toLongLong(&ok);
    return ok ? id : -1;
}

QString TDBPanelImputationBudget::ConditionUtilisation() const {
    switch (Side()) {
        case TPanelSide::tdsDepenses: return QStringLiteral("(SR.UTILISATION = 'D') ");
        case TPanelSide::tdsRecettes: return QStringLiteral("(SR.UTILISATION = 'R') ");
        // A condition that is always true lets callers append the result after "AND" whatever the
        // side.
        default: return QStringLiteral("(1 = 1) ");
    }
}

QString TDBPanelImputationBudget::conditionDomaine(const QString& prefixe, db::NamedValues& v) const {
    const QString col = (prefixe.isEmpty() ? QString() : prefixe + QLatin1Char('.')) + QStringLiteral("DOMAINE_ID");
    // An SQL comparison with "= NULL" never matches, so a missing domain needs IS NULL and binds
    // no value. With prefix "I" and identifier 42, the result is "I.DOMAINE_ID = :CDOM" with CDOM
    // = 42.
    if (GetDomaineID() == -1) return col + QStringLiteral(" IS NULL");
    v.push_back({"CDOM", static_cast<long long>(GetDomaineID())});
    return col + QStringLiteral(" = :CDOM");
}

QString TDBPanelImputationBudget::conditionActivite(const QString& prefixe, db::NamedValues& v) const {
    const QString col = (prefixe.isEmpty() ? QString() : prefixe + QLatin1Char('.')) + QStringLiteral("ACTIVITE_ID");
    if (GetActiviteID() == -1) return col + QStringLiteral(" IS NULL");
    // The name differs from CDOM so that both conditions can be used in one query, as
    // ChargerComptesBudget does.
    v.push_back({"CACT", static_cast<long long>(GetActiviteID())});
    return col + QStringLiteral(" = :CACT");
}

QString TDBPanelImputationBudget::RestrictionActivite(db::NamedValues&) {
    return OnSQLActiviteRestriction ? OnSQLActiviteRestriction() : QString();
}

void TDBPanelImputationBudget::ChargerServicesBudget() {
    // The restriction is appended right after the utilisation condition, so its text must bring
    // its own leading "AND".
    const QString r = OnSQLServiceRestriction ? OnSQLServiceRestriction() : QString();
    RemplirCombo(Service,
                 QStringLiteral("SELECT DISTINCT SR.SERVICE_ID AS ID, SR.CODE, SR.LIBELLE AS LIB, '' AS RESERVE, "
                                "SR.SERVICE_REFERENCE_ID AS REF_ID, CASE WHEN SR.TYPE_SERVICE = 'Z' THEN 'K' ELSE 'F' END "
                                "AS SECTION, SR.TYPE_SERVICE FROM IMPUTATIONS I JOIN SERVICE_RESTRICTION SR ON "
                                "SR.SERVICE_ID = I.SERVICE_ID WHERE SR.ETABLISSEMENT_ID = :ETAB AND "
                                "SR.RESTRICTION_SERVICE_ID = :RS AND ") +
                     ConditionUtilisation() + r + QStringLiteral(" ORDER BY SR.TYPE_SERVICE, SR.CODE, ID"),
                 {{"ETAB", Etablissement()}, {"RS", Restriction_Service_ID}}, 10);
    Service.SetEnabled(Enabled);
    // The refill has dropped the selection, so this clears the lower combos and disables them
    // unless the receiving cascade finds entries.
    DoServiceSelect();
    // A disabled panel shows its first service. It is selected after DoServiceSelect, so this
    // choice does not start the cascade.
    if (!Enabled && Service.Count() > 0) Service.SetItemIndex(0);
}

void TDBPanelImputationBudget::ChargerDomainesBudget() {
    // Operation 11 on an emitting line checks exclusions under the fixed service code SBN instead
    // of the selected one: domain VSTOCK is then looked up as "SD|SBN|VSTOCK".
    const QString a = QStringLiteral("SD|") + (CodeOperationID == 11 && Emission() ? QStringLiteral("SBN") : GetServiceCode());
    RemplirCombo(Domaine,
                 QStringLiteral("SELECT DISTINCT DR.DOMAINE_ID AS ID, DR.CODE, DR.LIBELLE AS LIB, COALESCE(DR.RESERVE, 'N') "
                                "AS RESERVE FROM IMPUTATIONS I JOIN DOMAINE_RESTRICTION DR ON DR.DOMAINE_ID = I.DOMAINE_ID "
                                "WHERE I.SERVICE_ID = :S AND DR.ETABLISSEMENT_ID = :ETAB AND DR.RESTRICTION_DOMAINE_ID = :RD "
                                "ORDER BY DR.CODE"),
                 {{"S", static_cast<long long>(GetServiceID())}, {"ETAB", Etablissement()}, {"RD", Restriction_Domaine_ID}},
                 10, a);
}

void TDBPanelImputationBudget::ChargerActivitesBudget() {
    const bool dbm11 = CodeOperationID == 11 && Emission();
    const QString a = QStringLiteral("SA|") + (dbm11 ? QStringLiteral("SBN") : GetServiceCode());
    // The DA keys are loaded for three domains only and XXX is not one of them, so outside
    // operation 11 on an emitting line this second test excludes nothing.
    const QString b = QStringLiteral("DA|") + (dbm11 ? GetDomaineCode() : QStringLiteral("XXX"));
    db::NamedValues v{{"S", static_cast<long long>(GetServiceID())}, {"ETAB", Etablissement()}, {"RA", Restriction_Activite_ID}};
    // This call and the next may add values to v, so both must run before v is passed to
    // RemplirCombo.
    const QString dom = conditionDomaine(QStringLiteral("I"), v);
    const QString extra = RestrictionActivite(v);
    RemplirCombo(Activite,
                 QStringLiteral("SELECT DISTINCT AR.ACTIVITE_ID AS ID, AR.CODE, AR.LIBELLE AS LIB, COALESCE(AR.RESERVE, 'N') "
                                "AS RESERVE FROM IMPUTATIONS I JOIN ACTIVITE_RESTRICTION AR ON AR.ACTIVITE_ID = I.ACTIVITE_ID "
                                "WHERE I.SERVICE_ID = :S AND ") +
                     dom +
                     QStringLiteral(" AND AR.ETABLISSEMENT_ID = :ETAB AND AR.RESTRICTION_ACTIVITE_ID = :RA ") + extra +
                     QStringLiteral(" ORDER BY AR.CODE"),
                 v, 5, a, b);
}

void TDBPanelImputationBudget::ChargerComptesBudget() {
    db::NamedValues v{{"S", static_cast<long long>(GetServiceID())}, {"ETAB", Etablissement()}};
    QString s = QStringLiteral(
                    "SELECT DISTINCT C.COMPTE_ID AS ID, CR.NUMERO AS CODE, CR.LIBELLE AS LIB, CR.RESERVE, "
                    "CR.COMPTE_REFERENCE_ID AS REF_ID FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                    "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                    "WHERE C.ETABLISSEMENT_ID = :ETAB AND I.SERVICE_ID = :S AND ") +
                conditionDomaine(QStringLiteral("I"), v) + QStringLiteral(" AND ") + conditionActivite(QStringLiteral("I"), v);
    // For operation 31 on the revenue side, a service of section K gets accounts starting with 1
    // and any other, including none selected, those starting with 7. EstBase2013 comes last
    // because it queries the server, which happens only when the first two tests hold.
    if (Side() == TPanelSide::tdsRecettes && CodeOperationID == 31 && !EstBase2013())
        s += Service.Section() == QLatin1String("K") ? QStringLiteral(" AND CR.NUMERO LIKE '1%'")
                                                      : QStringLiteral(" AND CR.NUMERO LIKE '7%'");
    // Added before ORDER BY, so the text must start with a space and its own "AND". No exclusion
    // prefix is passed below, so accounts are not filtered by key.
    if (OnSQLCompteRestriction) s += OnSQLCompteRestriction();
    RemplirCombo(Compte, s + QStringLiteral(" ORDER BY CR.NUMERO"), v, 10);
}

}  // namespace qor::pilvo::budget_decisions
