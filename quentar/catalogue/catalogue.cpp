#include "quentar/catalogue/catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "quentar/base/inf_file.h"
#include "quentar/base/tools.h"

namespace qor::quentar::catalogue {

namespace {
const char* const kSectionsType[4] = {"Serveur", "Client", "Monoposte", "Administrateur"};
QString Crlf(QString t, bool casse) {
    return Remplacer(t, QStringLiteral("<CRLF>"), QStringLiteral("\r\n"), casse);
}
}  // namespace

qint64 TailleEnOctets(const QString& texte) {
    const QString t = texte.trimmed();
    if (t.size() < 2) return 0;
    const QString unite = t.right(2).toUpper();
    QString nombre = t.left(t.size() - 2).trimmed();
    nombre.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double n = nombre.toDouble(&ok);
    if (!ok) return 0;
    double facteur = 0;
    if (unite == QStringLiteral("KO")) facteur = 1024.0;
    else if (unite == QStringLiteral("MO")) facteur = 1024.0 * 1024.0;
    else if (unite == QStringLiteral("GO")) facteur = 1024.0 * 1024.0 * 1024.0;
    return qint64(n * facteur + 0.5);
}

QString VersionFichier(const QString& fichier, bool avecBuild) {
    QString v = QStringLiteral("?.?.?.?");
    QFile f(fichier + QStringLiteral(".version"));
    if (!fichier.isEmpty() && f.open(QIODevice::ReadOnly)) {
        const QString ligne = QString::fromUtf8(f.readLine()).trimmed();
        if (!ligne.isEmpty()) v = ligne;
    }
    const qsizetype p = v.lastIndexOf(QLatin1Char('.'));
    if (p < 0) return v;
    if (!avecBuild) return v.left(p);
    return v.left(p) + QStringLiteral(" (build ") + v.mid(p + 1) + QLatin1Char(')');
}

// ---- items ----

bool TBasicItem::Installe() const {
    const QString s = SignatureDeveloppee();
    return !s.isEmpty() && const_cast<TBasicItem*>(this)->Application().catalogue->FichierExiste(s);
}

bool TBasicItem::Installable() {
    refus.clear();
    for (TBasicItem* r : requiert) {
        if (!(r->Installable() && (r->Etat() == 1 || r->Installe()))) {
            refus = QStringLiteral("(nécessite l'installation de \"") + r->NomAffiche() + QStringLiteral("\")");
            return false;
        }
    }
    return true;
}

QString TBasicItem::DescriptionDeveloppee() const {
    TAppliTarsk& a = const_cast<TBasicItem*>(this)->Application();
    QString d = description;
    d.replace(QStringLiteral("{Unite}"), a.Unite());
    d.replace(QStringLiteral("{Code}"), a.catalogue->Code());
    return d;
}

QString TBasicItem::SignatureDeveloppee() const {
    TAppliTarsk& a = const_cast<TBasicItem*>(this)->Application();
    QString s = signature;
    s.replace(QStringLiteral("{Unite}"), a.Unite());
    s.replace(QStringLiteral("{Code}"), a.catalogue->Code());
    return a.catalogue->DevelopperReg(s);
}

bool TComposant::Installable() {
    if (!TBasicItem::Installable()) return false;
    if (unique && Installe()) {
        refus = QStringLiteral("Ce composant est déjà installé et il ne peut pas être installé deux fois");
        return false;
    }
    return true;
}

QString TComposant::ActionDeveloppee() const {
    QString a = action;
    a.replace(QStringLiteral("{Unite}"), appli->Unite());
    a.replace(QStringLiteral("{Code}"), appli->catalogue->Code());
    // The environment first: a variable may name a registry value, which is then read too.
    return appli->catalogue->DevelopperReg(DevelopperEnvironnement(a));
}

void TComposant::ChoisirEtat(int etat) {
    if (etat == Etat()) return;
    if (etat == 1) {
        if (!Installable() || EstVide(ActionDeveloppee())) return;
        if (!appli->TestMiseAJour() || !appli->ControleSuppressions()) return;
        appli->SelectionnerOutilsRequis();
        if (!appli->avertissement.isEmpty() && appli->Etat() == 0 && appli->catalogue->interactions.avertissement)
            appli->catalogue->interactions.avertissement(appli->avertissement);
    }
    selectionne = etat == 1;
}

// ---- entries ----

TInstallDetail* TAppliTarsk::DetailCourant() {
    const int t = int(catalogue->type);
    return t >= 0 && t < 4 ? &details[t] : nullptr;
}
const TInstallDetail* TAppliTarsk::DetailCourant() const {
    const int t = int(catalogue->type);
    return t >= 0 && t < 4 ? &details[t] : nullptr;
}

bool TAppliTarsk::AComposants() const {
    const TInstallDetail* d = DetailCourant();
    return d && !d->composants.empty();
}

int TAppliTarsk::Etat() const {
    const TInstallDetail* d = DetailCourant();
    if (!d || d->composants.empty()) return 0;
    std::size_t n = 0;
    for (const TComposant* c : d->composants) n += c->selectionne ? 1 : 0;
    return n == 0 ? 0 : n == d->composants.size() ? 1 : 2;
}

QString TAppliTarsk::Unite() const {
    if (groupe.isEmpty()) return {};
    const TGroupeAppli* g = catalogue->parametres->ChercherGroupe(groupe);
    return g ? g->unite : QString();
}

QString TAppliTarsk::VersionInstallee() const { return VersionFichier(catalogue->CheminLocal(SignatureDeveloppee())); }

bool TAppliTarsk::Installe() const {
    if (!TBasicItem::Installe()) return false;
    if (EstVide(version) || !controleVersion) return true;
    return ComparerVersions(VersionInstallee(), version) >= 0;
}

bool TAppliTarsk::Installable() {
    if (!TBasicItem::Installable()) return false;
    if (!obligatoire.expression.isEmpty() && !Unite().isEmpty()) return false;  // the marker decides alone
    return true;
}

bool TAppliTarsk::TemoinVrai(const TAppliTemoin& t) const {
    if (Unite().isEmpty()) return false;  // without a unit the marker has no expression
    const QString e = t.expression.trimmed();
    if (e.isEmpty()) return false;
    if (e.size() < 5) return true;
    bool resultat = true;
    bool et = true;
    qsizetype debut = 0;
    for (;;) {
        const qsizetype pEt = e.indexOf(QStringLiteral(" AND "), debut);
        const qsizetype pOu = e.indexOf(QStringLiteral(" OR "), debut);
        qsizetype fin = e.size();
        int longueur = 0;
        bool suivantEt = true;
        if (pEt >= 0 && (pOu < 0 || pEt < pOu)) {
            fin = pEt;
            longueur = 5;
        } else if (pOu >= 0) {
            fin = pOu;
            longueur = 4;
            suivantEt = false;
        }
        QString operande = e.mid(debut, fin - debut).trimmed();
        bool nie = false;
        const qsizetype diff = operande.indexOf(QStringLiteral("<>"));
        if (diff >= 0) {
            nie = true;
            operande = operande.mid(diff + 2).trimmed();
        }
        const bool decide = et ? !resultat : resultat;
        if (!decide) {
            QString chemin = operande;
            chemin.replace(QStringLiteral("{Unite}"), Unite());
            chemin.replace(QStringLiteral("{Code}"), catalogue->Code());
            const bool existe = catalogue->FichierExiste(catalogue->DevelopperReg(chemin));
            const bool test = nie ? !existe : existe;
            resultat = et ? (resultat && test) : (resultat || test);
        }
        if (longueur == 0) break;
        et = suivantEt;
        debut = fin + longueur;
    }
    return resultat;
}

QString TAppliTarsk::TexteDescription() {
    QString t = NomAffiche();
    if (!EstVide(version)) t += QStringLiteral("\r\nVersion : ") + version;
    const TInstallDetail* d = DetailCourant();
    QString desc = d && !EstVide(d->description) ? d->description : description;
    desc.replace(QStringLiteral("{Unite}"), Unite());
    desc.replace(QStringLiteral("{Code}"), catalogue->Code());
    if (!EstVide(desc)) t += QStringLiteral("\r\n\r\n") + desc;
    Installable();
    if (!EstVide(refus)) t += QStringLiteral("\r\n\r\n") + refus;
    for (auto& c : composants) {
        c->Installable();
        if (!EstVide(c->refus)) t += QStringLiteral("\r\n\r\n") + c->refus;
    }
    return t;
}

QString TAppliTarsk::NomsComposantsSelectionnes() const {
    QStringList n;
    if (const TInstallDetail* d = DetailCourant())
        for (const TComposant* c : d->composants)
            if (c->selectionne) n << c->NomAffiche();
    return n.join(QStringLiteral(", "));
}

bool TAppliTarsk::TestMiseAJour() {
    if (!pourVersionDonne) return true;
    auto info = [this](const QString& m) {
        if (catalogue->interactions.information) catalogue->interactions.information(m);
        return false;
    };
    if (!TBasicItem::Installe()) {
        if (pourVersion.contains(QString())) return true;
        return info(QStringLiteral("Ce programme d'installation est destiné\r\nà la mise à jour d'une précédente version.\r\n"
                                   "Or, aucune version n'a été détectée sur ce poste."));
    }
    const QString trouvee = VersionInstallee();
    for (const QString& v : pourVersion)
        if (!v.isEmpty() && ComparerVersions(v, trouvee) == 0) return true;
    QStringList attendues;
    for (const QString& v : pourVersion)
        if (!EstVide(v)) attendues << v;
    return info(QStringLiteral("La version actuellement installée sur ce poste\r\nne peut pas être mise à jour :\r\n\r\n"
                               "  - Version(s) attendue(s) : ") +
                attendues.join(QStringLiteral(", ")) + QStringLiteral("\r\n") + QStringLiteral("  - Version trouvée : ") +
                trouvee);
}

bool TAppliTarsk::ControleSuppressions() {
    for (const TAppliTemoin& t : suppressions) {
        if (!TemoinVrai(t)) continue;
        // Without someone to offer the removal, nothing can be removed here.
        if (!catalogue->interactions.proposerSuppression || !catalogue->interactions.proposerSuppression(*this, t.paquet))
            return false;
    }
    return true;
}

void TAppliTarsk::SelectionnerOutilsRequis() {
    TInstallDetail* d = DetailCourant();
    if (!d) return;
    for (TAppliTarsk* o : d->outils) {
        if (o->Etat() == 1) continue;
        const QString s = o->SignatureDeveloppee();
        if (EstVide(s)) continue;
        if (catalogue->FichierExiste(s) &&
            (EstVide(o->version) || !o->controleVersion || ComparerVersions(o->VersionInstallee(), o->version) >= 0))
            continue;
        if (catalogue->interactions.outilRequis)
            catalogue->interactions.outilRequis(QStringLiteral("L'outil \"") + o->nomLong + QStringLiteral("\" va être installé :\r\n\r\n") +
                                                o->RaisonOutilRequis());
        o->ChoisirEtat(1);
    }
}

QString TAppliTarsk::RaisonOutilRequis() const {
    const QString chemin = SignatureDeveloppee();
    QString raison;
    const qsizetype reg = chemin.indexOf(QStringLiteral("{reg:"));
    if (reg >= 0) {
        const qsizetype fin = chemin.indexOf(QLatin1Char('}'), reg);
        raison = QStringLiteral("Information manquante dans la base de registre :\r\n") +
                 chemin.mid(reg + 5, fin < 0 ? -1 : fin - reg - 5);
    }
    const bool existe = catalogue->FichierExiste(chemin);
    if (existe && controleVersion && !EstVide(version) && ComparerVersions(VersionInstallee(), version) < 0)
        raison = QStringLiteral("Mauvaise version de fichier\r\nFichier : ") + chemin + QStringLiteral("\r\nVersion attendue : ") +
                 version + QStringLiteral("\r\nVersion trouvée : ") + VersionInstallee();
    if (!existe && raison.isEmpty()) raison = QStringLiteral("Fichier manquant :\r\n") + chemin + QStringLiteral("\r\n\r\n");
    return raison;
}

bool TAppliTarsk::OutilVerrouille() const {
    if (!outil || Installe()) return false;
    for (const auto& e : catalogue->entrees) {
        const TInstallDetail* d = e->DetailCourant();
        if (!d || std::find(d->outils.begin(), d->outils.end(), this) == d->outils.end()) continue;
        for (const TComposant* c : d->composants)
            if (c->selectionne) return true;
    }
    return false;
}

void DeselectionnerImpossibles(TAppliTarsk& appli) {
    for (bool change = true; change;) {
        change = false;
        for (auto& c : appli.composants)
            if (c->selectionne && !c->Installable()) {
                c->selectionne = false;
                change = true;
            }
    }
}

bool TAppliTarsk::SelectionnerAvecRequis(TComposant& c, int profondeur) {
    const TInstallDetail* d = DetailCourant();
    if (profondeur > 64 || !d) return false;  // cycles are refused when read: a guard only
    for (TBasicItem* r : c.requiert) {
        auto* rc = dynamic_cast<TComposant*>(r);
        const bool offert = rc && std::find(d->composants.begin(), d->composants.end(), rc) != d->composants.end();
        if (r->Etat() != 1 && !offert) break;
        if (r->Etat() != 1 && rc && !SelectionnerAvecRequis(*rc, profondeur + 1)) break;
    }
    c.ChoisirEtat(c.Installable() ? 1 : 0);
    return c.selectionne;
}

void TAppliTarsk::ChoisirEtat(int etat) {
    TInstallDetail* d = DetailCourant();
    if (etat == 2 || !d) return;
    if (etat == 1) {
        if (d->composants.empty()) return;
        if (!TestMiseAJour() || !ControleSuppressions()) etat = 0;
    }
    if (etat == 0) {
        for (TComposant* c : d->composants) c->ChoisirEtat(0);
        return;
    }
    for (TComposant* c : d->composants) SelectionnerAvecRequis(*c);
}

bool TAppliTarsk::LireDescription(const QString& chemin, QString& erreur) {
    cheminDescription = chemin;
    if (!QFileInfo::exists(chemin)) return true;  // an entry without components, not listed
    TFileINF inf;
    if (!inf.Charger(chemin)) {
        erreur = inf.Erreur();
        return false;
    }
    if (inf.ChoisirSection(QStringLiteral("Variables")))
        for (int i = 0; i < inf.NombreLignes(); ++i)
            if (inf.LireItem(i, QStringLiteral("Register")).toUpper() == QStringLiteral("O"))
                variablesRegistre.push_back({inf.LireItem(i, QStringLiteral("Nom")), inf.LireItem(i, QStringLiteral("Valeur"))});
    if (inf.ChoisirSection(QStringLiteral("Application"))) {
        if (nom.isEmpty()) nom = inf.LireValeur(QStringLiteral("Nom"));
        nomLong = inf.LireValeur(QStringLiteral("NomLong"));
        version = inf.LireValeur(QStringLiteral("Version"));
        controleVersion = inf.LireValeur(QStringLiteral("CtrlVer")).toUpper() == QStringLiteral("O");
        description = Crlf(inf.LireValeur(QStringLiteral("Desc")), true);
        signature = inf.LireValeur(QStringLiteral("Signature"));
        const QString pv = inf.LireValeur(QStringLiteral("PourVersion"));
        pourVersionDonne = !pv.isEmpty();
        if (pourVersionDonne) {
            QString sans = pv;
            sans.remove(QLatin1Char('"'));
            for (const QString& v : sans.split(QLatin1Char(';'))) pourVersion << v.trimmed();
        }
        zipUnst = inf.LireValeur(QStringLiteral("ZipUnst"));
        suppressionLibre = inf.LireValeur(QStringLiteral("SupprLibre")).toUpper() == QStringLiteral("O");
        avertissement = Crlf(inf.LireValeur(QStringLiteral("Avertissement")), false);
    }
    if (inf.ChoisirSection(QStringLiteral("Suppressions")))
        for (int i = 0; i < inf.NombreLignes(); ++i)
            suppressions.push_back({inf.LireItem(i, QStringLiteral("Nom")), inf.LireItem(i, QStringLiteral("Signature"))});
    if (inf.ChoisirSection(QStringLiteral("InstallObligatoire")))
        obligatoire.expression = inf.LireValeur(QStringLiteral("Signature"));
    if (inf.ChoisirSection(QStringLiteral("InstallConseillee")))
        conseillee.expression = inf.LireValeur(QStringLiteral("Signature"));
    if (inf.ChoisirSection(QStringLiteral("Composants")))
        for (int i = 0; i < inf.NombreLignes(); ++i) {
            auto c = std::make_unique<TComposant>(*this);
            c->nom = inf.LireItem(i, QStringLiteral("Nom"));
            c->nomLong = inf.LireItem(i, QStringLiteral("NomLong"));
            c->action = inf.LireItem(i, QStringLiteral("Action"));
            c->description = Crlf(inf.LireItem(i, QStringLiteral("Desc")), false);
            c->signature = inf.LireItem(i, QStringLiteral("Signature"));
            c->unique = !c->signature.isEmpty() && inf.LireItem(i, QStringLiteral("Unique")).toUpper() == QStringLiteral("O");
            composants.push_back(std::move(c));
        }
    for (int t = 0; t < 4; ++t) {
        if (!inf.ChoisirSection(QString::fromLatin1(kSectionsType[t]))) continue;
        TInstallDetail& d = details[t];
        d.present = true;
        d.description = Crlf(inf.LireValeur(QStringLiteral("Desc")), false);
        d.taille = TailleEnOctets(inf.LireValeur(QStringLiteral("Taille")));
        d.zipUnst = inf.LireValeur(QStringLiteral("ZipUnst"));
        d.avantUnst = inf.LireValeur(QStringLiteral("AvantUnst"));
        d.apresUnst = inf.LireValeur(QStringLiteral("ApresUnst"));
        const QString offerts = inf.LireValeur(QStringLiteral("Composants"));
        for (auto& c : composants)
            if (!c->nom.isEmpty() && offerts.contains(c->nom)) d.composants.push_back(c.get());
        d.requiertTexte = inf.LireValeur(QStringLiteral("Requiert"));
    }
    if (inf.ChoisirSection(QStringLiteral("Dependances")))
        for (int i = 0; i < inf.NombreLignes(); ++i) {
            const QString qui = inf.LireItem(i, QStringLiteral("Composant"));
            const QString quoi = inf.LireItem(i, QStringLiteral("Requiert"));
            TComposant *a = nullptr, *b = nullptr;
            for (auto& c : composants) {
                if (!a && c->nom == qui) a = c.get();
                if (!b && c->nom == quoi) b = c.get();
            }
            if (a && b) a->requiert.push_back(b);
        }
    return true;
}

// ---- the catalogue ----

void TListAppliTarsk::Vider() {
    entrees.clear();
    erreur_.clear();
}

TAppliTarsk* TListAppliTarsk::ChercherEntree(const QString& nom) {
    for (auto& e : entrees)
        if (e->nom == nom) return e.get();
    return nullptr;
}

QString TListAppliTarsk::DevelopperReg(const QString& texte) const {
    return DevelopperRegistre(texte, installation->Registre());
}

QString TListAppliTarsk::CheminLocal(const QString& cheminUnite) const {
    if (cheminUnite.contains(QStringLiteral("{reg:"))) return {};
    return installation->Resoudre(cheminUnite.trimmed());
}

bool TListAppliTarsk::FichierExiste(const QString& cheminUnite) const {
    const QString l = CheminLocal(cheminUnite);
    return !l.isEmpty() && QFileInfo(l).isFile();
}

bool TListAppliTarsk::LireCatalogue(const QString& chemin) {
    Vider();
    TFileINF inf;
    if (!inf.Charger(chemin)) {
        erreur_ = inf.Erreur();
        return false;
    }
    const QString dossier = QFileInfo(chemin).absolutePath();
    if (inf.ChoisirSection(QStringLiteral("Groupes")))
        for (int i = 0; i < inf.NombreLignes(); ++i) {
            const QString nomLong = inf.LireItem(i, QStringLiteral("NomLong"));
            bool ok = false;
            const int ordre = inf.LireItem(i, QStringLiteral("Ordre")).toInt(&ok);
            const QString n = inf.LireItem(i, QStringLiteral("Nom"));
            if (!n.isEmpty()) parametres->AjouterGroupe(n, &nomLong, ok ? ordre : -1);
        }
    int ordre = 0;
    for (const char* section : {"Outils", "Applications"}) {
        if (!inf.ChoisirSection(QString::fromLatin1(section))) continue;
        for (int i = 0; i < inf.NombreLignes(); ++i) {
            auto e = std::make_unique<TAppliTarsk>(*this);
            e->ordreChargement = ++ordre;
            e->nom = inf.LireItem(i, QStringLiteral("Nom"));
            const QString g = inf.LireItem(i, QStringLiteral("Groupe"));
            if (parametres->ChercherGroupe(g)) e->groupe = g;
            e->outil = QLatin1String(section) == QLatin1String("Outils");
            const QString info = inf.LireItem(i, QStringLiteral("Info"));
            QString relatif;
            if (!CheminRelatifSur(info, relatif)) {
                erreur_ = QStringLiteral("Chemin de description refusé pour ") + e->nom + QStringLiteral(" : ") + info;
                entrees.clear();
                return false;
            }
            if (!e->LireDescription(dossier + QLatin1Char('/') + relatif, erreur_)) {
                entrees.clear();
                return false;
            }
            entrees.push_back(std::move(e));
        }
    }
    if (inf.ChoisirSection(QStringLiteral("Dependances")))
        for (int i = 0; i < inf.NombreLignes(); ++i) {
            TAppliTarsk* a = ChercherEntree(inf.LireItem(i, QStringLiteral("Application")));
            TAppliTarsk* b = ChercherEntree(inf.LireItem(i, QStringLiteral("Requiert")));
            if (a && b) a->requiert.push_back(b);
        }
    for (auto& e : entrees)
        for (TInstallDetail& d : e->details) {
            const QString r = d.requiertTexte.toUpper();
            for (auto& o : entrees)
                if (o->outil && !o->nom.isEmpty() && r.contains(o->nom.toUpper())) d.outils.push_back(o.get());
        }
    if (!verifierCycles()) {
        entrees.clear();
        return false;
    }
    const auto ordreGroupe = [this](const TAppliTarsk& e) {
        const TGroupeAppli* g = e.groupe.isEmpty() ? nullptr : parametres->ChercherGroupe(e.groupe);
        return g ? g->ordre : std::numeric_limits<int>::min();
    };
    std::stable_sort(entrees.begin(), entrees.end(), [&](const auto& a, const auto& b) {
        if (!a->groupe.isEmpty() && !b->groupe.isEmpty() && ordreGroupe(*a) != ordreGroupe(*b))
            return ordreGroupe(*a) < ordreGroupe(*b);
        return a->ordreChargement < b->ordreChargement;
    });
    return true;
}

namespace {
// A walk over the requirement graph that answers the first cycle found, as the names along it.
bool ChercherCycle(TBasicItem* item, std::vector<TBasicItem*>& pile, std::set<TBasicItem*>& finis, QStringList& cycle) {
    if (finis.count(item)) return false;
    const auto dans = std::find(pile.begin(), pile.end(), item);
    if (dans != pile.end()) {
        for (auto it = dans; it != pile.end(); ++it) cycle << (*it)->nom;
        cycle << item->nom;
        return true;
    }
    pile.push_back(item);
    for (TBasicItem* r : item->requiert)
        if (ChercherCycle(r, pile, finis, cycle)) return true;
    pile.pop_back();
    finis.insert(item);
    return false;
}
}  // namespace

bool TListAppliTarsk::verifierCycles() {
    std::set<TBasicItem*> finis;
    for (auto& e : entrees) {
        std::vector<TBasicItem*> pile;
        QStringList cycle;
        if (ChercherCycle(e.get(), pile, finis, cycle)) {
            erreur_ = QStringLiteral("Dépendance circulaire entre les entrées du catalogue : ") +
                      cycle.join(QStringLiteral(" -> "));
            return false;
        }
        for (auto& c : e->composants) {
            std::vector<TBasicItem*> p;
            if (ChercherCycle(c.get(), p, finis, cycle)) {
                erreur_ = QStringLiteral("Dépendance circulaire entre les composants de ") + e->nom +
                          QStringLiteral(" : ") + cycle.join(QStringLiteral(" -> "));
                return false;
            }
        }
    }
    return true;
}

void TListAppliTarsk::SelectionnerTout(int etat) {
    for (auto& e : entrees) e->ChoisirEtat(etat);
}

bool TListAppliTarsk::MonoposteSeul() const {
    bool une = false;
    for (const auto& e : entrees) {
        if (e->outil || e->nom == QStringLiteral("KLV_SVG")) continue;
        une = true;
        if (e->details[2].composants.empty()) return false;
        if (!e->details[0].composants.empty() || !e->details[1].composants.empty() || !e->details[3].composants.empty())
            return false;
    }
    return une;
}

int TListAppliTarsk::NombreComposantsSelectionnes() const {
    int n = 0;
    for (const auto& e : entrees)
        if (const TInstallDetail* d = e->DetailCourant())
            for (const TComposant* c : d->composants) n += c->selectionne ? 1 : 0;
    return n;
}

qint64 TListAppliTarsk::TailleSelection() const {
    qint64 t = 0;
    for (const auto& e : entrees)
        if (e->Etat() != 0) t += e->DetailCourant()->taille;
    return t;
}

void TListAppliTarsk::AbandonnerSelectionsImpossibles() {
    for (bool change = true; change;) {
        change = false;
        for (auto& e : entrees)
            if (e->Etat() != 0 && !e->Installable() && !e->TemoinVrai(e->obligatoire)) {
                e->ChoisirEtat(0);
                change = true;
            }
    }
}

QString TListAppliTarsk::CodeEtablissement() {
    if (!code_.isEmpty()) return code_;
    QString code;
    if (parametres->codes.size() == 1) {
        code = parametres->codes.first();
    } else if (parametres->codes.size() > 1) {
        if (interactions.choisirEtablissement) code = interactions.choisirEtablissement(parametres->codes);
    } else if (interactions.saisirCode) {
        code = interactions.saisirCode().toUpper();
        if (!code.isEmpty()) {
            parametres->AjouterCode(code);
            parametres->Ecrire();
        }
    }
    if (!code.isEmpty() && code != code_) {
        code_ = code;
        if (interactions.etablissementChoisi) interactions.etablissementChoisi(code_);
    }
    return code_;
}

void TListAppliTarsk::OublierCode() {
    if (code_.isEmpty()) return;
    code_.clear();
    if (interactions.etablissementOublie) interactions.etablissementOublie();
}

}  // namespace qor::quentar::catalogue
