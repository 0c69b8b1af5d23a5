#include "mirelo/base_objects.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

#include "db/year_database.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"

namespace qor::mirelo {

namespace {

QString ident(const QString& s) {
    QString r = s;
    r.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + r + QLatin1Char('`');
}

QString qualifie(const QString& base, const QString& nom) { return ident(base) + QLatin1Char('.') + ident(nom); }

QString genre(ObjetBase::Type t) {
    switch (t) {
        case ObjetBase::Type::Procedure: return QStringLiteral("procédure");
        case ObjetBase::Type::Fonction: return QStringLiteral("fonction");
        case ObjetBase::Type::Declencheur: return QStringLiteral("déclencheur");
        case ObjetBase::Type::Vue: return QStringLiteral("vue");
    }
    return {};
}

QString motSql(ObjetBase::Type t) {
    switch (t) {
        case ObjetBase::Type::Procedure: return QStringLiteral("PROCEDURE");
        case ObjetBase::Type::Fonction: return QStringLiteral("FUNCTION");
        case ObjetBase::Type::Declencheur: return QStringLiteral("TRIGGER");
        case ObjetBase::Type::Vue: return QStringLiteral("VIEW");
    }
    return {};
}

// The object's CREATE text with another base's name in its qualifiers (a view's text names its own
// base in every column).
QString renommer(const QString& texte, const QString& de, const QString& vers) {
    if (de.compare(vers, Qt::CaseInsensitive) == 0) return texte;
    QString r = texte;
    return r.replace(ident(de) + QLatin1Char('.'), ident(vers) + QLatin1Char('.'), Qt::CaseInsensitive);
}

// The text as compared: without its DEFINER clause and its own base's qualifiers, without plain
// comments (the client program strips them from routine bodies it loads; the executable "/*!...*/"
// ones are code and stay), white space folded. With `sansLitteraux`, strings and quoted names become
// empty, so that only the statement's own words remain.
QString normaliser(const QString& creation, const QString& base, bool sansLitteraux) {
    static const QRegularExpression definisseur(QStringLiteral("DEFINER\\s*=\\s*`(?:[^`]|``)*`@`(?:[^`]|``)*`\\s*"));
    QString t = creation;
    const auto m = definisseur.match(t);
    if (m.hasMatch()) t.remove(m.capturedStart(), m.capturedLength());
    t.replace(ident(base) + QLatin1Char('.'), QString(), Qt::CaseInsensitive);
    QString r;
    QChar quote;
    bool blanc = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\') && quote != QLatin1Char('`') && i + 1 < t.size()) {
                if (!sansLitteraux) {
                    r += c;
                    r += t[i + 1];
                }
                ++i;
                continue;
            }
            if (c == quote) {
                if (i + 1 < t.size() && t[i + 1] == quote) {
                    if (!sansLitteraux) r += QString(2, c);
                    ++i;
                    continue;
                }
                quote = QChar();
                r += c;
                continue;
            }
            if (!sansLitteraux) r += c;
            continue;
        }
        const bool tiret = c == QLatin1Char('-') && i + 1 < t.size() && t[i + 1] == QLatin1Char('-') &&
                           (i + 2 >= t.size() || t[i + 2].isSpace());
        if (c == QLatin1Char('#') || tiret) {
            while (i < t.size() && t[i] != QLatin1Char('\n')) ++i;
            blanc = true;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < t.size() && t[i + 1] == QLatin1Char('*') &&
            !(i + 2 < t.size() && (t[i + 2] == QLatin1Char('!') || t[i + 2] == QLatin1Char('M')))) {
            const qsizetype fin = t.indexOf(QStringLiteral("*/"), i + 2);
            i = fin < 0 ? t.size() : fin + 1;
            blanc = true;
            continue;
        }
        if (c.isSpace()) {
            blanc = true;
            continue;
        }
        if (blanc && !r.isEmpty()) r += QLatin1Char(' ');
        blanc = false;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) quote = c;
        r += c;
    }
    return r;
}

// The triggers of `base` (of its table `table` alone when given) in their firing order, without
// their definitions.
void lireDeclencheurs(db::Connection& cx, const QString& base, const QString& table, std::vector<ObjetBase>& r) {
    db::Query q(&cx, QStringLiteral("SELECT TRIGGER_NAME, DEFINER, SQL_MODE, EVENT_OBJECT_TABLE, CHARACTER_SET_CLIENT, "
                                    "COLLATION_CONNECTION FROM information_schema.TRIGGERS "
                                    "WHERE TRIGGER_SCHEMA = :b") +
                         (table.isEmpty() ? QString() : QStringLiteral(" AND EVENT_OBJECT_TABLE = :t")) +
                         QStringLiteral(" ORDER BY EVENT_OBJECT_TABLE, EVENT_MANIPULATION, ACTION_TIMING, ACTION_ORDER"));
    q.ParamByName(QStringLiteral("b")).SetAsString(base);
    if (!table.isEmpty()) q.ParamByName(QStringLiteral("t")).SetAsString(table);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        ObjetBase o;
        o.type = ObjetBase::Type::Declencheur;
        o.nom = q.Fields(0).AsString();
        o.definisseur = q.Fields(1).AsString();
        o.sqlMode = q.Fields(2).AsString();
        o.table = q.Fields(3).AsString();
        o.jeuClient = q.Fields(4).AsString();
        o.collationConnexion = q.Fields(5).AsString();
        r.push_back(o);
    }
}

// The objects' definitions are read on up to this many connections, one for every so many objects.
constexpr std::size_t kConnexionsLecture = 4;
constexpr std::size_t kObjetsParConnexion = 64;

QString lireCreation(db::Connection& cx, const QString& sql, int colonne) {
    db::Query q(&cx, sql);
    q.Open();
    if (q.IsEmpty() || q.Fields(colonne).IsNull())
        throw MireloError(QStringLiteral("Mirelo : Définition illisible : ") + sql.left(120));
    return q.Fields(colonne).AsString();
}

QStringList lireTables(db::Connection& cx, const QString& base) {
    db::Query q(&cx, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = :b AND "
                                    "TABLE_TYPE <> 'VIEW' ORDER BY TABLE_NAME"));
    q.ParamByName(QStringLiteral("b")).SetAsString(base);
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) r << q.Fields(0).AsString();
    return r;
}

struct Jeu {
    QString jeu, collation;
    bool trouve = false;
};

Jeu lireJeu(db::Connection& cx, const QString& base) {
    db::Query q(&cx, QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                                    "WHERE SCHEMA_NAME = :b"));
    q.ParamByName(QStringLiteral("b")).SetAsString(base);
    q.Open();
    Jeu j;
    if (q.IsEmpty()) return j;
    j.jeu = q.Fields(0).AsString();
    j.collation = q.Fields(1).AsString();
    j.trouve = true;
    static const QRegularExpression nom(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!nom.match(j.jeu).hasMatch() || !nom.match(j.collation).hasMatch())
        throw MireloError(QStringLiteral("Mirelo : Jeu de caractères inattendu : ") + j.jeu.left(64));
    return j;
}

QString clauseJeu(const Jeu& j) { return QStringLiteral(" CHARACTER SET ") + j.jeu + QStringLiteral(" COLLATE ") + j.collation; }

void supprimer(db::Connection& cx, const QString& base, const std::vector<ObjetBase>& objets, bool declencheurs) {
    for (const ObjetBase& o : objets)
        if ((o.type == ObjetBase::Type::Declencheur) == declencheurs)
            cx.Execute(QStringLiteral("DROP ") + motSql(o.type) + QStringLiteral(" IF EXISTS ") + qualifie(base, o.nom));
}

class ModeSession {
  public:
    explicit ModeSession(db::Connection& cx) : cx_(cx) {
        db::Query q(&cx, QStringLiteral("SELECT @@SESSION.sql_mode"));
        q.Open();
        ancien_ = q.Fields(0).AsString();
    }
    ~ModeSession() {
        try {
            Changer(ancien_);
        } catch (...) {
        }
    }
    void Changer(const QString& mode) {
        db::Query q(&cx_, QStringLiteral("SET SESSION sql_mode = :m"));
        q.ParamByName(QStringLiteral("m")).SetAsString(mode);
        q.ExecSQL();
    }
    const QString& Ancien() const { return ancien_; }

  private:
    db::Connection& cx_;
    QString ancien_;
};

// The session's character set for statements and collation of literals, kept and set back at the
// end: an object's CREATE is sent in the character set it was made in (latin1 or UTF-8), so that it
// keeps it; any other is sent as the connection sends everything.
class JeuSession {
  public:
    explicit JeuSession(db::Connection& cx) : cx_(cx) {
        db::Query q(&cx, QStringLiteral("SELECT @@SESSION.character_set_client, @@SESSION.collation_connection"));
        q.Open();
        client_ = q.Fields(0).AsString();
        collation_ = q.Fields(1).AsString();
        actuel_ = client_ + QLatin1Char('/') + collation_;
    }
    ~JeuSession() {
        try {
            changer(client_, collation_);
        } catch (...) {
        }
    }
    void Executer(const QString& texte, const QString& jeuClient, const QString& collation) {
        static const QRegularExpression nom(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
        const QString jeu = jeuClient.toLower();
        const bool utf8 = jeu == QLatin1String("utf8") || jeu == QLatin1String("utf8mb3") || jeu == QLatin1String("utf8mb4");
        const bool latin1 = jeu == QLatin1String("latin1") && QString::fromLatin1(texte.toLatin1()) == texte;
        if ((!utf8 && !latin1) || !nom.match(collation).hasMatch()) {
            changer(client_, collation_);
            cx_.Execute(texte);
            return;
        }
        changer(jeu, collation);
        cx_.ExecuteBytes(latin1 ? texte.toLatin1() : texte.toUtf8());
    }

  private:
    db::Connection& cx_;
    QString client_, collation_, actuel_;
    void changer(const QString& client, const QString& collation) {
        const QString voulu = client + QLatin1Char('/') + collation;
        if (voulu == actuel_) return;
        // Names read from the server's own tables and checked above: never a user's text.
        cx_.Execute(QStringLiteral("SET SESSION character_set_client = ") + client);
        cx_.Execute(QStringLiteral("SET SESSION collation_connection = ") + collation);
        actuel_ = voulu;
    }
};

// Makes the objects again in `cible`: routines, then views (one may read another: those that
// failed are tried again while some succeed), then triggers in their firing order.
void creer(db::Connection& cx, const std::vector<ObjetBase>& objets, const QString& origine, const QString& cible,
           bool declencheurs) {
    cx.Execute(QStringLiteral("USE ") + ident(cible));
    ModeSession mode(cx);
    JeuSession jeu(cx);
    auto faire = [&](const ObjetBase& o) {
        mode.Changer(o.type == ObjetBase::Type::Vue ? mode.Ancien() : o.sqlMode);
        jeu.Executer(renommer(o.creation, origine, cible), o.jeuClient, o.collationConnexion);
    };
    if (declencheurs) {
        for (const ObjetBase& o : objets)
            if (o.type == ObjetBase::Type::Declencheur) faire(o);
        return;
    }
    for (const ObjetBase& o : objets)
        if (o.type == ObjetBase::Type::Procedure || o.type == ObjetBase::Type::Fonction) faire(o);
    std::vector<const ObjetBase*> vues;
    for (const ObjetBase& o : objets)
        if (o.type == ObjetBase::Type::Vue) vues.push_back(&o);
    while (!vues.empty()) {
        std::vector<const ObjetBase*> restantes;
        std::string derniere;
        for (const ObjetBase* v : vues) {
            try {
                faire(*v);
            } catch (const std::exception& e) {
                restantes.push_back(v);
                derniere = e.what();
            }
        }
        if (restantes.size() == vues.size()) throw MireloError(QString::fromStdString(derniere));
        vues = std::move(restantes);
    }
}

// A table's triggers, in their firing order, to be dropped or made in `base`.
struct Groupe {
    QString base;
    std::vector<const ObjetBase*> declencheurs;
};

void grouper(const QString& base, const std::vector<ObjetBase>& objets, std::vector<Groupe>& groupes) {
    const QString* table = nullptr;
    for (const ObjetBase& o : objets) {
        if (o.type != ObjetBase::Type::Declencheur) continue;
        if (!table || o.table.compare(*table, Qt::CaseInsensitive) != 0) groupes.push_back({base, {}});
        groupes.back().declencheurs.push_back(&o);
        table = &o.table;
    }
}

// Each trigger statement writes its table's trigger file and waits for the disk: a year base's few
// hundred of them are shared among a few connections of their own (the connection's account and
// server), one table's on one connection, in their order. Once a statement failed no further table
// is begun; the first failure is raised once every connection is done.
constexpr int kConnexionsDeclencheurs = 6;

void parTable(db::Connection& cx, const std::vector<Groupe>& groupes,
              const std::function<std::function<void(const Groupe&, const ObjetBase&)>(db::Connection&)>& ouvrir) {
    if (groupes.empty()) return;
    std::atomic<std::size_t> suivant{0};
    std::atomic<bool> arret{false};
    std::mutex verrou;
    std::exception_ptr erreur;
    const auto noter = [&] {
        const std::lock_guard<std::mutex> garde(verrou);
        if (!erreur) erreur = std::current_exception();
        arret = true;
    };
    const db::ConnectionParams parametres = cx.Params();
    std::vector<std::thread> fils;
    const std::size_t n = std::min<std::size_t>(kConnexionsDeclencheurs, groupes.size());
    for (std::size_t i = 0; i < n; ++i)
        fils.emplace_back([&] {
            try {
                db::Connection c;
                c.Open(parametres);
                const auto faire = ouvrir(c);
                for (std::size_t g = suivant++; g < groupes.size() && !arret; g = suivant++)
                    for (const ObjetBase* o : groupes[g].declencheurs) faire(groupes[g], *o);
            } catch (...) {
                noter();
            }
        });
    for (std::thread& f : fils) f.join();
    if (erreur) std::rethrow_exception(erreur);
}

void supprimerDeclencheurs(db::Connection& cx, const std::vector<Groupe>& groupes) {
    parTable(cx, groupes, [](db::Connection& c) {
        return [&c](const Groupe& g, const ObjetBase& o) {
            c.Execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + qualifie(g.base, o.nom));
        };
    });
}

// The triggers of `objets`, read from `origine`, made in `cible`, each in its own mode and character set.
void creerDeclencheurs(db::Connection& cx, const std::vector<ObjetBase>& objets, const QString& origine,
                       const QString& cible) {
    std::vector<Groupe> groupes;
    grouper(cible, objets, groupes);
    struct Session {
        explicit Session(db::Connection& c) : mode(c), jeu(c) {}
        ModeSession mode;
        JeuSession jeu;
    };
    parTable(cx, groupes, [&](db::Connection& c) {
        c.Execute(QStringLiteral("USE ") + ident(cible));
        auto session = std::make_shared<Session>(c);
        return [session, &origine, &cible](const Groupe&, const ObjetBase& o) {
            session->mode.Changer(o.sqlMode);
            session->jeu.Executer(renommer(o.creation, origine, cible), o.jeuClient, o.collationConnexion);
        };
    });
}

void renommage(const QString& de, const QStringList& tablesDe, const QString& vers, QStringList& paires) {
    for (const QString& t : tablesDe) paires << qualifie(de, t) + QStringLiteral(" TO ") + qualifie(vers, t);
}

void renommer(db::Connection& cx, const QStringList& paires) {
    if (!paires.isEmpty()) cx.Execute(QStringLiteral("RENAME TABLE ") + paires.join(QStringLiteral(", ")));
}

}  // namespace

GardeBaseCourante::GardeBaseCourante(db::Connection& cx) : cx_(cx) {
    db::Query q(&cx, QStringLiteral("SELECT DATABASE()"));
    q.Open();
    if (!q.Fields(0).IsNull()) base_ = q.Fields(0).AsString();
}

GardeBaseCourante::~GardeBaseCourante() {
    if (base_.isEmpty()) return;
    try {
        cx_.Execute(QStringLiteral("USE ") + ident(base_));
    } catch (...) {
    }
}

QStringList TablesBase(db::Connection& cx, const QString& base) { return lireTables(cx, base); }

std::vector<ObjetBase> LireObjets(db::Connection& cx, const QString& base) {
    std::vector<ObjetBase> r;
    {
        db::Query q(&cx, QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_TYPE, DEFINER, SECURITY_TYPE, SQL_MODE, CHARACTER_SET_CLIENT, "
                                        "COLLATION_CONNECTION FROM "
                                        "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = :b ORDER BY ROUTINE_TYPE, ROUTINE_NAME"));
        q.ParamByName(QStringLiteral("b")).SetAsString(base);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            ObjetBase o;
            o.nom = q.Fields(0).AsString();
            o.type = q.Fields(1).AsString() == QLatin1String("FUNCTION") ? ObjetBase::Type::Fonction : ObjetBase::Type::Procedure;
            o.definisseur = q.Fields(2).AsString();
            o.securiteDefinisseur = q.Fields(3).AsString() != QLatin1String("INVOKER");
            o.sqlMode = q.Fields(4).AsString();
            o.jeuClient = q.Fields(5).AsString();
            o.collationConnexion = q.Fields(6).AsString();
            r.push_back(o);
        }
    }
    lireDeclencheurs(cx, base, {}, r);
    {
        db::Query q(&cx, QStringLiteral("SELECT TABLE_NAME, DEFINER, SECURITY_TYPE, CHARACTER_SET_CLIENT, COLLATION_CONNECTION "
                                        "FROM information_schema.VIEWS "
                                        "WHERE TABLE_SCHEMA = :b ORDER BY TABLE_NAME"));
        q.ParamByName(QStringLiteral("b")).SetAsString(base);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            ObjetBase o;
            o.type = ObjetBase::Type::Vue;
            o.nom = q.Fields(0).AsString();
            o.definisseur = q.Fields(1).AsString();
            o.securiteDefinisseur = q.Fields(2).AsString() != QLatin1String("INVOKER");
            o.jeuClient = q.Fields(3).AsString();
            o.collationConnexion = q.Fields(4).AsString();
            r.push_back(o);
        }
    }
    // One statement per object, each a round trip: a year base's several hundred are read on a few
    // connections at once (reads only; the first failure is raised once all are done).
    const auto lire = [&base](db::Connection& c, ObjetBase& o) {
        o.creation = lireCreation(c, QStringLiteral("SHOW CREATE ") + motSql(o.type) + QLatin1Char(' ') + qualifie(base, o.nom),
                                  o.type == ObjetBase::Type::Vue ? 1 : 2);
    };
    const std::size_t n = std::min<std::size_t>(kConnexionsLecture, r.size() / kObjetsParConnexion);
    if (n < 2) {
        for (ObjetBase& o : r) lire(cx, o);
        return r;
    }
    std::atomic<std::size_t> suivant{0};
    std::atomic<bool> arret{false};
    std::mutex verrou;
    std::exception_ptr erreur;
    const db::ConnectionParams parametres = cx.Params();
    // The caller's connection on the caller's thread, the others each on a thread of its own.
    const auto travailler = [&](db::Connection* propre) {
        try {
            std::optional<db::Connection> ouverte;
            if (!propre) ouverte.emplace().Open(parametres);
            db::Connection& c = propre ? *propre : *ouverte;
            for (std::size_t k = suivant++; k < r.size() && !arret; k = suivant++) lire(c, r[k]);
        } catch (...) {
            const std::lock_guard<std::mutex> garde(verrou);
            if (!erreur) erreur = std::current_exception();
            arret = true;
        }
    };
    std::vector<std::thread> fils;
    for (std::size_t i = 1; i < n; ++i) fils.emplace_back(travailler, nullptr);
    travailler(&cx);
    for (std::thread& f : fils) f.join();
    if (erreur) std::rethrow_exception(erreur);
    return r;
}

void OterDeclencheursTable(db::Connection& cx, const QString& base, const QString& table, std::vector<ObjetBase>& otes) {
    std::vector<ObjetBase> lus;
    lireDeclencheurs(cx, base, table, lus);
    for (ObjetBase& o : lus) {
        o.creation = lireCreation(cx, QStringLiteral("SHOW CREATE TRIGGER ") + qualifie(base, o.nom), 2);
        cx.Execute(QStringLiteral("DROP TRIGGER ") + qualifie(base, o.nom));
        otes.push_back(std::move(o));
    }
}

QString ObjetsRefuses(const std::vector<ObjetBase>& charges, const QString& base, const std::vector<ObjetBase>& suite,
                      const QString& baseSuite, const Compte& compte, const std::vector<ObjetBase>& actuels,
                      const QString& baseActuelle) {
    static const QRegularExpression dynamique(QStringLiteral("\\b(PREPARE|EXECUTE|DEALLOCATE)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString compteBase = compte.nom + QLatin1Char('@') + compte.hote;
    for (const ObjetBase& o : charges) {
        const QString texte = normaliser(o.creation, base, false);
        bool nomDeLaSuite = false, deLaSuite = false;
        for (const ObjetBase& s : suite)
            if (s.type == o.type && s.nom.compare(o.nom, Qt::CaseInsensitive) == 0) {
                nomDeLaSuite = true;
                deLaSuite = normaliser(s.creation, baseSuite, false) == texte;
            }
        if (deLaSuite) continue;
        const bool dejaLa = std::any_of(actuels.begin(), actuels.end(), [&](const ObjetBase& a) {
            return a.type == o.type && a.nom.compare(o.nom, Qt::CaseInsensitive) == 0 &&
                   a.definisseur.compare(o.definisseur, Qt::CaseInsensitive) == 0 &&
                   normaliser(a.creation, baseActuelle, false) == texte;
        });
        if (dejaLa) continue;
        // An older version of the suite's object cannot be told from a changed one: both are judged
        // as objects the suite does not know.
        const QString quoi = genre(o.type) + QStringLiteral(" `") + o.nom + QStringLiteral("` : ") +
                             (nomDeLaSuite ? QStringLiteral("autre définition que celle de la suite, ") : QString());
        if (o.definisseur.compare(compteBase, Qt::CaseInsensitive) != 0)
            return quoi + QStringLiteral("défini par un autre compte que celui de la base (") + o.definisseur + QLatin1Char(')');
        if (o.securiteDefinisseur && (o.type == ObjetBase::Type::Procedure || o.type == ObjetBase::Type::Fonction))
            return quoi + QStringLiteral("SQL SECURITY DEFINER hors des routines de la suite");
        if (dynamique.match(normaliser(o.creation, base, true)).hasMatch())
            return quoi + QStringLiteral("SQL dynamique hors des routines de la suite");
    }
    return {};
}

QStringList RemplacerBase(db::Connection& cx, const QString& essai, const QString& base, const QString& attente,
                          bool routinesEnLatin1, const std::vector<ObjetBase>* objetsEssai) {
    GardeBaseCourante courante(cx);
    std::vector<ObjetBase> nouveaux = objetsEssai ? *objetsEssai : LireObjets(cx, essai);
    if (routinesEnLatin1)
        for (ObjetBase& o : nouveaux)
            if (o.type == ObjetBase::Type::Procedure || o.type == ObjetBase::Type::Fonction) {
                o.jeuClient = QStringLiteral("latin1");
                o.collationConnexion = QStringLiteral("latin1_general_ci");
            }
    const Jeu jeuNouveau = lireJeu(cx, essai);
    if (!jeuNouveau.trouve) throw MireloError(QStringLiteral("Mirelo : Base d'essai absente : ") + essai);
    Jeu jeuAncien = lireJeu(cx, base);
    if (!jeuAncien.trouve) {
        cx.Execute(QStringLiteral("CREATE DATABASE ") + ident(base) + clauseJeu(jeuNouveau));
        jeuAncien = jeuNouveau;
    }
    const std::vector<ObjetBase> anciens = LireObjets(cx, base);
    const QStringList tablesNouvelles = lireTables(cx, essai), tablesAnciennes = lireTables(cx, base);
    cx.Execute(QStringLiteral("CREATE DATABASE ") + ident(attente) + clauseJeu(jeuAncien));
    // A table keeps its triggers only within its base: they are taken off, and made again after. The
    // old base gets its own back when taking them off failed.
    try {
        // The trial base's: those it still holds (some may have been taken off while it loaded).
        std::vector<ObjetBase> presents;
        lireDeclencheurs(cx, essai, {}, presents);
        std::vector<Groupe> groupes;
        grouper(essai, presents, groupes);
        grouper(base, anciens, groupes);
        supprimerDeclencheurs(cx, groupes);
    } catch (...) {
        try {
            supprimer(cx, base, LireObjets(cx, base), true);
            creer(cx, anciens, base, base, true);
        } catch (...) {
        }
        throw;
    }
    QStringList aller, retour;
    renommage(base, tablesAnciennes, attente, aller);
    renommage(essai, tablesNouvelles, base, aller);
    renommage(base, tablesNouvelles, essai, retour);
    renommage(attente, tablesAnciennes, base, retour);
    try {
        // One statement: the server does all of it or none of it.
        renommer(cx, aller);
    } catch (...) {
        try {
            creer(cx, anciens, base, base, true);
        } catch (...) {
        }
        throw;
    }
    try {
        supprimer(cx, base, anciens, false);
        if (jeuAncien.jeu != jeuNouveau.jeu || jeuAncien.collation != jeuNouveau.collation)
            cx.Execute(QStringLiteral("ALTER DATABASE ") + ident(base) + clauseJeu(jeuNouveau));
        creer(cx, nouveaux, essai, base, false);
        creerDeclencheurs(cx, nouveaux, essai, base);
    } catch (...) {
        // The old content goes back, with its own objects.
        try {
            const std::vector<ObjetBase> faits = LireObjets(cx, base);
            supprimer(cx, base, faits, true);
            supprimer(cx, base, faits, false);
            renommer(cx, retour);
            cx.Execute(QStringLiteral("ALTER DATABASE ") + ident(base) + clauseJeu(jeuAncien));
            creer(cx, anciens, base, base, false);
            creer(cx, anciens, base, base, true);
        } catch (...) {
        }
        throw;
    }
    QStringList declencheurs;
    for (const ObjetBase& o : nouveaux)
        if (o.type == ObjetBase::Type::Declencheur && !declencheurs.contains(o.table)) declencheurs << o.table;
    return declencheurs;
}

bool SupprimerEssai(db::Connection& cx, const QString& essai, const QStringList& tablesDeclencheurs) {
    // The drop notes the tables still in the trial base that have triggers before its first try (a
    // load stopped half-way leaves them there), and repairs the copies of their trigger files and
    // of those of the tables that moved out.
    return schema::DropDatabase(cx, essai, false, tablesDeclencheurs);
}

QString VerrouChargement(const QString& essai) {
    // A lock's name holds 64 characters at most; the trial base's name is compared as the server
    // compares base names here (lower_case_table_names).
    return QStringLiteral("qor_chargement_") +
           QString::fromLatin1(QCryptographicHash::hash(essai.toLower().toUtf8(), QCryptographicHash::Sha1).toHex());
}

QByteArray DebutChargement(const QString& essai) {
    // The client runs one statement at a time: none of the dump reaches the server before this one
    // has taken the lock.
    return "DO GET_LOCK('" + VerrouChargement(essai).toLatin1() + "', 30);\n";
}

int TerminerSessionsEssai(db::Connection& cx, const QString& essai, int attenteMs) {
    const QString verrou = VerrouChargement(essai);
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(attenteMs);
    const auto entier = [&cx](const QString& sql, const QString& nom, const db::Value& valeur) {
        db::Query q(&cx, sql);
        q.ParamByName(nom).SetValue(valeur);
        q.Open();
        return q.Fields(0).IsNull() ? qint64(0) : q.Fields(0).AsLargeInt();
    };
    qint64 tuee = 0;
    for (;;) {
        qint64 tenant = entier(QStringLiteral("SELECT IS_USED_LOCK(:v)"), QStringLiteral("v"), verrou);
        // The lock goes as its session ends: the wait lasts until the server no longer lists it.
        if (tenant == 0 && tuee != 0 &&
            entier(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = :i"), QStringLiteral("i"),
                   db::Value(static_cast<long long>(tuee))) != 0)
            tenant = tuee;
        if (tenant == 0) return 0;
        if (std::chrono::steady_clock::now() >= fin) return 1;
        if (tenant != tuee) {
            try {
                cx.Execute(QStringLiteral("KILL CONNECTION ") + QString::number(tenant));
            } catch (const db::DbError&) {
                // already gone
            }
            tuee = tenant;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace qor::mirelo
