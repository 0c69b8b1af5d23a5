/*
 * Checks the amounts a document places on budget lines against the credit still available, and
 * keeps those lines ordered and grouped by domain. The whole-document check regroups the lines,
 * then asks the credit reader for availability at service, domain and activity level in turn,
 * adding back what the document's previous lines held. The reader leaves its results in public
 * fields that each read overwrites, so a result must be used before the next read. Line positions
 * and group bounds hold only until the list is next sorted or changed.
 */
#include "pilvo/budget/imputation_lines.h"

#include <algorithm>
#include <exception>

#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "pilvo/budget/code_order.h"
#include "platform/db/statement.h"

namespace qor::pilvo::budget {

namespace {

int avertir(const QString& texte) { return MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }
// Only OK counts as agreement: Cancel, or any other way the dialog ends, is a refusal.
bool confirmer(const QString& texte, TMsgDlgType genre) {
    return MessageDlgQOR(texte, genre, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrOk;
}

}  // namespace

// The overrun is expected as a positive amount, so callers negate their negative remainder: a
// remainder of -10 is shown as 10.
QString QuestionDepassement(const QString& message, Currency depassement) {
    return message + QStringLiteral("\nMontant du dépassement : ") + MontantToStr(depassement);
}

// ---- one line ----

bool TUneLigneImputation::ControleDisponible(const TReferenceDatas& reference, bool utilisateurSpecial) const {
    // A special user is let through before any amount is compared, so no warning appears here
    // either.
    if (utilisateurSpecial) return true;
    try {
        // The comparison is strict: an amount equal to the service credit uses it up exactly and
        // is accepted. This test looks at this one line alone; the sum of the document's lines is
        // only compared in TImputationList::controler.
        if (reference.Service.Montant < montant_) {
            avertir(QStringLiteral("Vous n'êtes pas autorisé à dépasser le crédit disponible du service."));
            return false;
        }
        if (reference.Domaine.Montant < montant_ || reference.Activite.Montant < montant_) {
            avertir(QStringLiteral("Vous n'êtes pas autorisé à dépasser le crédit disponible du domaine."));
            return false;
        }
    } catch (const std::exception&) {
        // Advisory: the document-level check at save is the guard.
        return true;
    }
    return true;
}

// Copies the base part first, then the budget fields if the source is also a budget line; for
// another item type only the base part is taken. The private fields are written directly, not
// through the setters, so SetTracked does not run for them. A field added to the class has to be
// added here too.
void TUneLigneImputation::Assign(const TItem& source) {
    TItemUpdatable::Assign(source);
    const auto* s = dynamic_cast<const TUneLigneImputation*>(&source);
    if (!s) return;
    imputationId_ = s->imputationId_;
    serviceId_ = s->serviceId_;
    domaineId_ = s->domaineId_;
    activiteId_ = s->activiteId_;
    montant_ = s->montant_;
    montantDisponible_ = s->montantDisponible_;
    disponible_ = s->disponible_;
    compteId = s->compteId;
    documentId = s->documentId;
    codeService = s->codeService;
    codeDomaine = s->codeDomaine;
    codeActivite = s->codeActivite;
    codeCompte = s->codeCompte;
    montantReimpute = s->montantReimpute;
    montantReverse = s->montantReverse;
}

// ---- the reader of available credit ----

void TDepassementBudget::LireDisponible(int service, int domaine, int activite, int compte, bool lireService) {
    if (lireService) {
        auto q = db::OpenStatement(connexion_,
                                   QStringLiteral("SELECT CREDITS - MOUVEMENTS, UTILISATION FROM SERVICES "
                                                  "WHERE SERVICE_ID = :SERVICE_ID FOR UPDATE"),
                                   {{QStringLiteral("SERVICE_ID"), service}});
        // An unknown service zeroes both amounts and ends the read, so amounts left by an earlier
        // read cannot pass for this service's and any positive demand then counts as an overrun.
        if (q->IsEmpty()) {
            serviceTrouve = false;
            disponibleTrouve = false;
            creditsService = Currency();
            montantDisponible = Currency();
            return;
        }
        serviceTrouve = true;
        creditsService = q->Fields(0).AsCurrency();
    }
    // Without a chosen service there are no lines to sum: montantDisponible and disponibleTrouve
    // keep what the previous read left in them.
    if (service == -1) return;
    db::NamedValues valeurs{{QStringLiteral("SERVICE_ID"), service}};
    QString sql;
    // On the expense side a negative id drops its filter and so widens the sum: domain 5 with
    // activity -1 sums all activities of domain 5, and -1 for both sums the whole service. The
    // account is ignored.
    if (genre == Depense) {
        sql = QStringLiteral("SELECT ") + SommeDisponibleSQL(FormuleDisponible::Depense, {}) +
              QStringLiteral(" FROM IMPUTATIONS WHERE SERVICE_ID = :SERVICE_ID");
        if (domaine >= 0) {
            sql += QStringLiteral(" AND DOMAINE_ID = :DOMAINE_ID");
            valeurs.push_back({QStringLiteral("DOMAINE_ID"), domaine});
        }
        if (activite >= 0) {
            sql += QStringLiteral(" AND ACTIVITE_ID = :ACTIVITE_ID");
            valeurs.push_back({QStringLiteral("ACTIVITE_ID"), activite});
        }
    } else {
        // On the revenue side the account always filters, and a negative domain or activity id
        // means the column must be NULL. A missing id therefore narrows the read to lines without
        // that level, where the expense side would widen it.
        sql = QStringLiteral("SELECT ") + SommeDisponibleSQL(FormuleDisponible::RecetteControle, {}) +
              QStringLiteral(" FROM IMPUTATIONS WHERE SERVICE_ID = :SERVICE_ID AND COMPTE_ID = :COMPTE_ID");
        valeurs.push_back({QStringLiteral("COMPTE_ID"), compte});
        if (domaine >= 0) {
            sql += QStringLiteral(" AND DOMAINE_ID = :DOMAINE_ID");
            valeurs.push_back({QStringLiteral("DOMAINE_ID"), domaine});
        } else {
            sql += QStringLiteral(" AND DOMAINE_ID IS NULL");
        }
        if (activite >= 0) {
            sql += QStringLiteral(" AND ACTIVITE_ID = :ACTIVITE_ID");
            valeurs.push_back({QStringLiteral("ACTIVITE_ID"), activite});
        } else {
            sql += QStringLiteral(" AND ACTIVITE_ID IS NULL");
        }
    }
    auto q = db::OpenStatement(connexion_, sql + QStringLiteral(" FOR UPDATE"), valeurs);
    // A sum over no rows comes back as one row holding NULL, so an empty result is not the only
    // sign that nothing matched. Both cases give zero availability with disponibleTrouve false.
    if (q->IsEmpty() || q->Fields(0).IsNull()) {
        montantDisponible = Currency();
        disponibleTrouve = false;
    } else {
        montantDisponible = q->Fields(0).AsCurrency();
        disponibleTrouve = true;
    }
}

// Uses the same amount for both levels, as for an entry whose whole amount is new to the service
// and to the line.
bool TDepassementBudget::ControleDepense(int service, int domaine, int activite, int compte, Currency montant) {
    return ControleDepenseModif(service, domaine, activite, compte, montant, montant);
}

// Returns true when the credit suffices, the opposite sense of ControleDepassement. The service
// credit is held against montantService and the line's availability against montantLigne, so the
// two may differ: with 100 on the service and 30 on the line, amounts of 80 and 30 pass, while 80
// and 31 set depassement.
bool TDepassementBudget::ControleDepenseModif(int service, int domaine, int activite, int compte,
                                              Currency montantService, Currency montantLigne) {
    LireDisponible(service, domaine, activite, compte, true);
    depassement = creditsService < montantService || montantDisponible < montantLigne;
    return !depassement;
}

// ---- the document's lines ----

TImputationList::TImputationList(db::Connection& connexion)
    : TItemUpdatableList(TItemClass::Of<TUneLigneImputation>()),
      depassement_(std::make_unique<TDepassementBudget>(connexion)) {}

// The cast holds because the constructor gives the list TUneLigneImputation as its item class.
TUneLigneImputation& TImputationList::AddLigne() { return static_cast<TUneLigneImputation&>(AddEtat(isNew)); }

// Adds up every line without testing its state, unlike TotalLignesVivantes, which leaves deleted
// lines out. An empty list gives zero.
Currency TImputationList::GetTotal() const {
    Currency total;
    for (int i = 0; i < Count(); ++i) total += GetLigne(i).Montant();
    return total;
}

Currency TImputationList::TotalDomaine(int domaineId) const {
    Currency total;
    for (int i = 0; i < Count(); ++i)
        if (GetLigne(i).DomaineId() == domaineId) total += GetLigne(i).Montant();
    return total;
}

Currency TImputationList::TotalActivite(int domaineId, int activiteId) const {
    Currency total;
    for (int i = 0; i < Count(); ++i) {
        const auto& l = GetLigne(i);
        if (l.DomaineId() == domaineId && l.ActiviteId() == activiteId) total += l.Montant();
    }
    return total;
}

bool TImputationList::ExisteDomaineActivite(int activiteId, int domaineId) const {
    for (int i = 0; i < Count(); ++i)
        if (GetLigne(i).ActiviteId() == activiteId && GetLigne(i).DomaineId() == domaineId) return true;
    return false;
}

// Returns the position of the first match, or -1. Codes are compared, not ids, and the position is
// lost once RegrouperParDomaine reorders the list.
int TImputationList::ChercherLigne(const QString& service, const QString& domaine, const QString& activite,
                                   const QString& compte, bool ignorerCompte) const {
    for (int i = 0; i < Count(); ++i) {
        const auto& l = GetLigne(i);
        if (l.codeService == service && l.codeDomaine == domaine && l.codeActivite == activite &&
            (ignorerCompte || l.codeCompte == compte))
            return i;
    }
    return -1;
}

// Appends to the target without emptying it first. The account id and code and the two
// reimputation amounts are not carried over. The target must be another list, since Count() is
// read again at each turn and would grow with every line added.
void TImputationList::CopierVers(TImputationList& autre) const {
    for (int i = 0; i < Count(); ++i) {
        const auto& l = GetLigne(i);
        auto& c = autre.AddLigne();
        c.SetImputationId(l.ImputationId());
        c.SetServiceId(l.ServiceId());
        c.SetDomaineId(l.DomaineId());
        c.SetActiviteId(l.ActiviteId());
        c.SetMontant(l.Montant());
        c.SetMontantDisponible(l.MontantDisponible());
        c.SetDisponible(l.Disponible());
        c.documentId = l.documentId;
        c.codeService = l.codeService;
        c.codeDomaine = l.codeDomaine;
        c.codeActivite = l.codeActivite;
    }
}

std::unique_ptr<TUneLigneImputation> TImputationList::RetirerLigne(const TUneLigneImputation& ligne) {
    // The line is found by address, so an equal copy of it is not a match and gives nullptr.
    auto it = std::find_if(FList.begin(), FList.end(), [&](const auto& p) { return p.get() == &ligne; });
    if (it == FList.end()) return nullptr;
    // Ownership is taken before the erase, which would otherwise destroy the line; the emptied
    // slot then goes with it.
    std::unique_ptr<TUneLigneImputation> retiree(static_cast<TUneLigneImputation*>(it->release()));
    FList.erase(it);
    // Once the last line is gone, the preselected account and service no longer bind the next one,
    // unless a lock holds them.
    if (FList.empty()) {
        if (!verrouCompte) comptePreselectionneId = -1;
        if (!verrouService) servicePreselectionneId = -1;
    }
    return retiree;
}

// The list takes ownership of the new line and the caller that of the old one. The groups are not
// rebuilt, so their totals and bounds are out of date until RegrouperParDomaine runs.
std::unique_ptr<TUneLigneImputation> TImputationList::RemplacerLigne(int index,
                                                                     std::unique_ptr<TUneLigneImputation> ligne) {
    checkIndex(index);
    std::unique_ptr<TUneLigneImputation> ancienne(static_cast<TUneLigneImputation*>(FList[index].release()));
    FList[index] = std::move(ligne);
    return ancienne;
}

// Types 3, 4, 6 and 14 release both locks and type 7 sets both; any other type leaves them as they
// were.
void TImputationList::SetTypeDocument(unsigned char type) {
    typeDocument_ = type;
    if (type == 3 || type == 4 || type == 6 || type == 14) {
        verrouCompte = false;
        verrouService = false;
    } else if (type == 7) {
        verrouCompte = true;
        verrouService = true;
    }
}

// Builds one group per domain id, with first and last positions and total. The last position is
// merely advanced by one per line found, so lines of one domain must already be adjacent: for
// domains A, B, A the group of A would run from 0 to 1 and take in B.
void TImputationList::construireGroupes() {
    groupes_.clear();
    for (int i = 0; i < Count(); ++i) {
        const auto& l = GetLigne(i);
        auto g = std::find_if(groupes_.begin(), groupes_.end(),
                              [&](const TInfoContDomaine& x) { return x.domaineId == l.DomaineId(); });
        if (g != groupes_.end()) {
            g->dernier += 1;
            g->total += l.Montant();
        } else {
            groupes_.push_back({l.DomaineId(), l.codeDomaine, i, i, l.Montant()});
        }
    }
}

// Reorders the list itself, by domain code and then by activity code within each domain. Both
// sorts are stable, so lines with equal codes keep their entry order.
void TImputationList::RegrouperParDomaine() {
    groupes_.clear();
    if (Count() > 1) {
        auto parCode = [](auto champ) {
            return [champ](const std::unique_ptr<TItem>& a, const std::unique_ptr<TItem>& b) {
                return AvantCode(static_cast<const TUneLigneImputation&>(*a).*champ,
                                 static_cast<const TUneLigneImputation&>(*b).*champ);
            };
        };
        std::stable_sort(FList.begin(), FList.end(), parCode(&TUneLigneImputation::codeDomaine));
        // The groups are needed at this point to give the bounds of each activity sort. For
        // domains A, B, A with A ordered first, the lines become A, A, B and the groups cover 0 to
        // 1 and 2 to 2.
        construireGroupes();
        for (const auto& g : groupes_)
            std::stable_sort(FList.begin() + g.premier, FList.begin() + g.dernier + 1,
                             parCode(&TUneLigneImputation::codeActivite));
    }
    // Runs for every count: a single line skips the sorts above but still needs its group, as the
    // overrun check walks the groups.
    construireGroupes();
}

bool TImputationList::ControleDepassement() {
    try {
        return controler();
    } catch (const std::exception& e) {
        MessageDlgQOR(QStringLiteral("Le crédit disponible n'a pu être contrôlé : %1\n"
                                     "Le document n'est pas enregistré.")
                          .arg(QString::fromUtf8(e.what())),
                      mtError, mbOKOnly, 0);
        // True means refused, so a failed read blocks the save just as an overrun does.
        return true;
    }
}

// Goes from the widest level to the narrowest and stops at the first refusal. Regrouping comes
// first because the loops below rely on the group bounds.
bool TImputationList::controler() {
    RegrouperParDomaine();
    const Currency total = GetTotal();
    const TImputationList* precedentes = lignesPrecedentes;
    // Without previous lines nothing is added back, and the whole amount counts as new spending.
    auto totalPrecedent = [&] { return precedentes ? precedentes->GetTotal() : Currency(); };
    auto domainePrecedent = [&](int d) { return precedentes ? precedentes->TotalDomaine(d) : Currency(); };
    auto activitePrecedente = [&](int d, int a) {
        return precedentes ? precedentes->TotalActivite(d, a) : Currency();
    };
    auto& dep = *depassement_;
    // The list must not be empty. The first line's service stands for the whole document: every
    // read below uses it.
    const auto& premiere = GetLigne(0);
    const int service = premiere.ServiceId();
    const QString codeService = premiere.codeService;

    dep.LireDisponible(service, -1, -1, -1, true);
    // What the document held before is added back, since the change replaces it. With 100 left, 50
    // held before and a new total of 140, 10 remain; with 160 the remainder is -10, an overrun of
    // 10. A remainder of zero passes.
    if (const Currency reste = dep.creditsService + totalPrecedent() - total; reste < Currency()) {
        if (!utilisateurSpecial) {
            avertir(QStringLiteral("Vous n'êtes pas autorisé à dépasser le crédit disponible du service %1").arg(codeService));
            return true;
        }
        if (!confirmer(QuestionDepassement(
                           QStringLiteral("Avertissement : Dépassement du crédit Disponible du service %1").arg(codeService),
                           -reste),
                       mtInformation))
            return true;
    }
    for (const auto& g : groupes_) {
        // The service row was read just above, so only the availability is read again, this time
        // for the domain. The group's total is compared, so several lines that fit one by one can
        // still exceed the domain together.
        dep.LireDisponible(service, g.domaineId, -1, -1, false);
        if (const Currency reste = dep.montantDisponible + domainePrecedent(g.domaineId) - g.total; reste < Currency()) {
            if (!utilisateurSpecial) {
                avertir(QStringLiteral("Vous n'êtes pas autorisé à dépasser le crédit Disponible du domaine %1 - %2")
                            .arg(codeService, g.codeDomaine));
                return true;
            }
            if (!confirmer(QuestionDepassement(QStringLiteral("Avertissement : Dépassement du crédit Disponible du domaine %1 - %2")
                                                   .arg(codeService, g.codeDomaine),
                                               -reste),
                           mtInformation))
                return true;
            continue;  // the domain's overrun was accepted: its lines are not questioned
        }
        // Reached only when the domain as a whole fits: one activity may still lack credit that
        // the others have left. Here an accepted overrun does not end the questions, and the next
        // line is checked in its turn.
        for (int i = g.premier; i <= g.dernier; ++i) {
            const auto& l = GetLigne(i);
            dep.LireDisponible(service, g.domaineId, l.ActiviteId(), -1, false);
            const Currency reste = dep.montantDisponible + activitePrecedente(g.domaineId, l.ActiviteId()) - l.Montant();
            if (reste < Currency()) {
                const QString codes = QStringLiteral("%1 - %2 - %3").arg(codeService, g.codeDomaine, l.codeActivite);
                if (!utilisateurSpecial) {
                    avertir(QStringLiteral("Vous n'êtes pas autorisé à dépasser le crédit disponible de la ligne budgétaire ") +
                            codes);
                    return true;
                }
                if (!confirmer(QuestionDepassement(QStringLiteral("Dépassement du crédit Disponible de la ligne budgétaire ") + codes,
                                                   -reste),
                               mtWarning))
                    return true;
            }
        }
    }
    return false;
}

}  // namespace qor::pilvo::budget
