#!/usr/bin/env python3
"""What scripts/test reads in a run's logs.

  test_report.py lost CTEST_LOG
      the failed test binaries that failed on a lost connection to the test server, one a line
  test_report.py failed CTEST_LOG
      every failed test binary, one a line
  test_report.py server SERVER_LOG AUDIT_LOG BINARY...
      what the server's log says about those binaries' connections: the lines that name one of their
      bases (a kill of one of their sessions is "Aborted connection N to db: '<base>' ... (KILLED)",
      the line's third field the killer's session), every kill of the run, and the server's own
      errors and restarts. The server runs with log_warnings=4 (scripts/lib/dbserver.sh): below 4 a
      killed session leaves no line. AUDIT_LOG (the sessions' starts, "-" when there is none) gives
      each kill's killer: its account, machine and the base it opened with.
"""
import re
import sys

TEST_LINE = re.compile(r"\s*\d+/\d+ Test +#\d+: (\S+) \.+")
FAILED_LINE = re.compile(r"\s*\d+ - (\S+) \(")
# The client's words for a connection the server closed under it, and our client's word for a
# connection such a loss had already closed.
LOST_WORDS = ("Lost connection to server", "Server has gone away", "n'est pas ouverte")
# What every run has plenty of: a client that ended without saying goodbye (a test binary's exit, a
# client program the test killed on purpose) and the kills the tests make of their own sessions.
ROUTINE = re.compile(r"Got an error (reading|writing) communication packets|Could not (read|write) packet|"
                     r"Connection was killed|This connection closed normally")


def failed(ctest_log):
    out = set()
    with open(ctest_log, errors="replace") as f:
        for line in f:
            m = FAILED_LINE.match(line)
            if m:
                out.add(m.group(1))
    return out


def lost(ctest_log):
    # A loss the test failed on: the words in a failure's own text (from a test's "...: Failure" line
    # or a "terminate called" to the next line of the test framework), not in what the programs logged
    # on the way (the tests that kill a workstation on purpose log its loss and pass).
    name, in_failure, out = None, False, set()
    with open(ctest_log, errors="replace") as f:
        for line in f:
            m = TEST_LINE.match(line)
            if m:
                name = m.group(1) if "Passed" not in line else None
                in_failure = False
            elif name:
                if line.rstrip().endswith(": Failure") or line.startswith("terminate called"):
                    in_failure = True
                elif line.startswith("["):
                    in_failure = False
                if in_failure and any(w in line for w in LOST_WORDS):
                    out.add(name)
    return out & failed(ctest_log)


def base_prefix(binary):
    # As db/testing/test_database.cpp names a binary's bases: "t_" + the last 40 characters of its
    # name, lower case, "-" as "_"; then "_<pid>" (the extra bases "_<suffix>").
    return "t_" + binary.lower().replace("-", "_")[-40:]


KILLED = re.compile(r"^\S+ \S+ (\d+) \[Warning\] Aborted connection \d+ to db: .*\(KILLED\)$")


def sessions(audit_log):
    # "20261230 13:15:01,host,user,machine,session,0,CONNECT,base,,0"
    out = {}
    if audit_log == "-":
        return out
    try:
        with open(audit_log, errors="replace") as f:
            for line in f:
                p = line.rstrip("\n").split(",")
                if len(p) >= 8 and p[6] == "CONNECT":
                    out[p[4]] = f"{p[2]}@{p[3]}" + (f" on {p[7]}" if p[7] else "")
    except OSError:
        pass
    return out


def server(server_log, audit_log, binaries):
    prefixes = [base_prefix(b) for b in binaries]
    who = sessions(audit_log)

    def named(line):
        m = KILLED.match(line)
        if m and m.group(1) in who:
            return f"{line}  [killed by session {m.group(1)}: {who[m.group(1)]}]"
        return line

    theirs, kills, server_errors = [], [], []
    with open(server_log, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip():
                continue
            low = line.lower()
            if any("'" + p in low or "`" + p in low for p in prefixes):
                theirs.append(named(line))
            elif "(KILLED)" in line:
                kills.append(named(line))
            elif ("[ERROR]" in line and not ROUTINE.search(line)) or "ready for connections" in line \
                    or "Shutdown" in line or "Out of memory" in line:
                server_errors.append(line)

    def show(title, lines, most):
        print(f"test: the server's log, {title} ({len(lines)} lines):")
        if len(lines) > most:
            print(f"  ... {len(lines) - most} earlier lines left out")
        for l in lines[-most:]:
            print("  " + l)

    show("about the bases of " + ", ".join(binaries), theirs, 200)
    show("the run's other kills", kills, 100)
    show("the server's own errors and starts", server_errors, 50)


def main():
    what = sys.argv[1]
    if what == "lost":
        # One name a line and nothing at all for none: an empty line would be read as a binary's name.
        for name in sorted(lost(sys.argv[2])):
            print(name)
    elif what == "failed":
        for name in sorted(failed(sys.argv[2])):
            print(name)
    elif what == "server":
        server(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        sys.exit(f"test_report.py: unknown request {what}")


if __name__ == "__main__":
    main()
