#!/usr/bin/env bash
# Checks the fleet's scrape configuration with promtool as Prometheus would load it, with the rule
# file it names beside it. promtool refuses a credentials_file that does not exist, so the check
# runs on a copy whose token and authority files are stand-ins in a folder of its own; it does
# not read the authority's file. A rule_files pattern with a wildcard that matches nothing is no
# error to promtool: the check also asks that the rules were found.
# Usage: check-scrape-config.sh SCRAPE_FILE RULE_FILE
set -euo pipefail

scrape="$1"
rules="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cp "$rules" "$work/"
: >"$work/flanoir.token"
: >"$work/flanoir-ca.pem"
sed -e "s|credentials_file: /etc/prometheus/flanoir.token$|credentials_file: $work/flanoir.token|" \
    -e "s|ca_file: /etc/prometheus/flanoir-ca.pem$|ca_file: $work/flanoir-ca.pem|" \
    "$scrape" >"$work/$(basename "$scrape")"

promtool check config "$work/$(basename "$scrape")" | tee "$work/check.log"
if ! grep -E '^ *SUCCESS: [1-9][0-9]* rules found$' "$work/check.log" >/dev/null; then
    echo "ÉCHEC : la configuration ne nomme aucun fichier de règles qui en contienne" >&2
    exit 1
fi
