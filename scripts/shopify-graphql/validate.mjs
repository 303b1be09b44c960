// Validates the GraphQL documents of a folder against an Admin API schema (a gzipped
// introspection result as Shopify publishes it): each must parse, validate, and use no field,
// argument or value the schema marks deprecated. Exits 1 on any problem.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import {
  NoDeprecatedCustomRule,
  buildClientSchema,
  parse,
  specifiedRules,
  validate,
} from 'graphql';

const [schemaFile, documents] = process.argv.slice(2);
const introspection = JSON.parse(gunzipSync(readFileSync(schemaFile)).toString('utf8'));
const schema = buildClientSchema(introspection.data ?? introspection);
const names = readdirSync(documents).filter((name) => name.endsWith('.graphql')).sort();
let problems = 0;
for (const name of names) {
  let errors;
  try {
    errors = validate(schema, parse(readFileSync(join(documents, name), 'utf8')), [
      ...specifiedRules,
      NoDeprecatedCustomRule,
    ]);
  } catch (error) {
    errors = [error];
  }
  for (const error of errors) {
    console.error(`${name}: ${error.message}`);
    problems += 1;
  }
}
if (names.length === 0) {
  console.error(`no GraphQL documents in ${documents}`);
  process.exit(1);
}
console.log(`${names.length} document(s) checked against ${schemaFile}: ${problems} problem(s)`);
process.exit(problems === 0 ? 0 : 1);
