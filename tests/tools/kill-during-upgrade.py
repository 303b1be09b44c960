#!/usr/bin/env python3
"""A catalogue upgrade killed at any moment leaves a file that opens at the old or the new
schema version, never a broken one; the upgrade then finishes with every row kept.

usage: kill-during-upgrade.py <tessivane-cli>

Builds a version-3 catalogue of published products, lets `tessivane-cli info` upgrade a fresh
copy of it and kills the program with SIGKILL at spread-out moments of the upgrade."""
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

PRODUCTS = 60000

# The version the program upgrades to.
CURRENT = 8

V3 = """
CREATE TABLE store_connections (id TEXT PRIMARY KEY, platform TEXT NOT NULL, label TEXT,
  base_url TEXT NOT NULL, credentials_json TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE products (id TEXT PRIMARY KEY, store_connection_id TEXT, sku TEXT,
  location_code TEXT, title TEXT, description TEXT, price REAL, msrp REAL, weight REAL,
  weight_unit TEXT, category TEXT, brand TEXT, size TEXT, color TEXT, stock INTEGER,
  status TEXT, remote_id TEXT, last_error TEXT, created_at INTEGER, updated_at INTEGER);
CREATE TABLE media (id TEXT PRIMARY KEY, product_id TEXT NOT NULL, type TEXT NOT NULL,
  local_path TEXT NOT NULL, remote_url TEXT, sort_order INTEGER,
  FOREIGN KEY(product_id) REFERENCES products(id));
CREATE TABLE publish_log (id INTEGER PRIMARY KEY AUTOINCREMENT, product_id TEXT,
  success INTEGER, message TEXT, created_at INTEGER);
CREATE TABLE local_users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL, name TEXT, created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL);
"""


def build(path):
    db = sqlite3.connect(path)
    db.executescript(V3)
    db.execute("INSERT INTO store_connections VALUES ('s1', 'marvu', 'Market', "
               "'https://m.example', '{}', 1)")
    db.executemany(
        "INSERT INTO products (id, store_connection_id, sku, title, price, status, remote_id, "
        "last_error, created_at, updated_at) VALUES (?, 's1', ?, 'Item', 10, 'published', ?, "
        "'', 1, ?)",
        ((f"p{i}", f"SKU-{i}", str(1000 + i), i) for i in range(PRODUCTS)))
    db.executemany(
        "INSERT INTO media VALUES (?, ?, 'photo', '/photos/x.jpg', ?, 0)",
        ((f"m{i}", f"p{i}", f"https://cdn.example/{i}.jpg") for i in range(PRODUCTS)))
    db.execute("PRAGMA user_version = 3")
    db.commit()
    db.close()


def state(path):
    db = sqlite3.connect(path)
    try:
        check = db.execute("PRAGMA integrity_check").fetchone()[0]
        version = db.execute("PRAGMA user_version").fetchone()[0]
        products = db.execute("SELECT COUNT(*) FROM products").fetchone()[0]
        listings = None
        if version == CURRENT:
            listings = db.execute("SELECT COUNT(*) FROM listings").fetchone()[0]
        return check, version, products, listings
    finally:
        db.close()


def run(cli, home):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(home, "data"), HOME=home,
               QT_QPA_PLATFORM="offscreen")
    return subprocess.Popen([cli, "info"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def main():
    cli = sys.argv[1]
    work = tempfile.mkdtemp()
    try:
        original = os.path.join(work, "v3.db")
        build(original)
        home = os.path.join(work, "home")
        catalogue = os.path.join(home, "data", "Tessivane", "tessivane.db")
        os.makedirs(os.path.dirname(catalogue))

        def fresh():
            for suffix in ("", "-wal", "-shm"):
                if os.path.exists(catalogue + suffix):
                    os.remove(catalogue + suffix)
            shutil.copy(original, catalogue)

        fresh()
        started = time.monotonic()
        if run(cli, home).wait(timeout=120) != 0:
            sys.exit("the upgrade did not finish")
        whole = time.monotonic() - started
        assert state(catalogue) == ("ok", CURRENT, PRODUCTS, PRODUCTS), state(catalogue)

        seen = set()
        trials = 12
        for trial in range(trials):
            fresh()
            program = run(cli, home)
            time.sleep(whole * trial / trials)
            program.send_signal(signal.SIGKILL)
            program.wait()
            check, version, products, listings = state(catalogue)
            if check != "ok" or version not in (3, CURRENT) or products != PRODUCTS:
                sys.exit(f"broken after a kill at {trial}/{trials}: {check} {version} {products}")
            if version == CURRENT and listings != PRODUCTS:
                sys.exit(f"version {CURRENT} with {listings} listings")
            seen.add(version)
            # The next start finishes what was cut off.
            if run(cli, home).wait(timeout=120) != 0:
                sys.exit("the upgrade did not finish after a kill")
            assert state(catalogue) == ("ok", CURRENT, PRODUCTS, PRODUCTS), state(catalogue)
        print(f"upgrade of {PRODUCTS} products took {whole:.2f} s; killed {trials} times, "
              f"left at versions {sorted(seen)}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
