// The phone's side of Quillnest: lists the open requests and sends decisions.
// Every text from the server goes into the page as text, never as markup.
'use strict';

const pollMilliseconds = 3000;
const tokenKey = 'quillnest-token';

const toolLabels = {
  ExitPlanMode: 'Plan genehmigen', EnterPlanMode: 'Planungsmodus', Bash: 'Shell-Befehl',
  Edit: 'Datei bearbeiten', Write: 'Datei schreiben', Read: 'Datei lesen', Glob: 'Dateisuche',
  Grep: 'Textsuche', Agent: 'Sub-Agent', WebFetch: 'Web-Abruf', WebSearch: 'Web-Suche',
};
const eventLabels = { PermissionRequest: 'Berechtigung', Stop: 'Claude will stoppen', Elicitation: 'MCP-Eingabe' };
const statusLabels = { approved: 'Genehmigt', denied: 'Abgelehnt', expired: 'Abgelaufen' };
const toolHints = {
  ExitPlanMode: 'Plan wird ausgeführt — Claude startet mit der Implementierung',
  EnterPlanMode: 'Claude darf in den Planungsmodus wechseln', Bash: 'Shell-Befehl wird ausgeführt',
  Write: 'Datei wird erstellt/überschrieben', Edit: 'Datei wird bearbeitet', Agent: 'Sub-Agent wird gestartet',
  WebFetch: 'URL wird abgerufen', WebSearch: 'Web-Suche wird ausgeführt',
};
const eventHints = {
  Stop: 'Claude darf aufhören zu arbeiten', PermissionRequest: 'Berechtigung wird erteilt',
  Elicitation: 'MCP-Eingabe wird akzeptiert',
};

const cards = new Map();
let token = null;
let clockOffset = 0;
let pollTimer = null;

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function takeToken() {
  const match = /^#token=([A-Za-z0-9_-]+)$/.exec(window.location.hash);
  if (match) {
    window.localStorage.setItem(tokenKey, match[1]);
    window.history.replaceState(null, '', window.location.pathname);
  }
  return window.localStorage.getItem(tokenKey);
}

function showNotice(text) {
  const notice = document.getElementById('notice');
  notice.textContent = text;
  notice.hidden = !text;
}

function relativeAge(isoTime) {
  const seconds = Math.max(0, (Date.now() + clockOffset - Date.parse(isoTime)) / 1000);
  const count = (value, one, many) => `vor ${value} ${value === 1 ? one : many}`;
  if (seconds < 10) return 'gerade eben';
  if (seconds < 60) return count(Math.floor(seconds), 'Sek.', 'Sek.');
  if (seconds < 3600) return count(Math.floor(seconds / 60), 'Minute', 'Minuten');
  if (seconds < 86400) return count(Math.floor(seconds / 3600), 'Stunde', 'Stunden');
  return count(Math.floor(seconds / 86400), 'Tag', 'Tagen');
}

function approveHint(request) {
  return eventHints[request.eventType] || (request.eventType === 'PreToolUse' ? toolHints[request.toolName] : '');
}

async function callApi(method, path, body) {
  const response = await fetch(path, {
    method,
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    cache: 'no-store',
  });
  if (response.status === 401) {
    stopPolling('Dieses Gerät ist nicht (mehr) gekoppelt. Öffne einen neuen Kopplungslink.');
  } else if (response.status === 429) {
    showNotice('Zu viele Fehlversuche – bitte eine Minute warten.');
  }
  const data = await response.json().catch(() => ({}));
  return { status: response.status, data };
}

function stopPolling(text) {
  window.clearInterval(pollTimer);
  pollTimer = null;
  showNotice(text);
}

function cardHead(request) {
  const head = element('div', 'card-head');
  head.append(element('span', 'tool', toolLabels[request.toolName] || request.toolName));
  if (eventLabels[request.eventType]) head.append(element('span', 'badge event', eventLabels[request.eventType]));
  head.append(element('span', 'badge risk', request.riskLevel.toUpperCase()));
  return head;
}

function metaLine(request) {
  const parts = [request.project, request.deviceName].filter((part) => part);
  return element('div', 'meta', [...parts, relativeAge(request.createdAt)].join(' · '));
}

async function decide(card, request, approve, reason) {
  card.querySelectorAll('button').forEach((button) => { button.disabled = true; });
  const path = `/api/requests/${encodeURIComponent(request.id)}/${approve ? 'approve' : 'deny'}`;
  const result = await callApi('POST', path, approve ? undefined : { reason }).catch(() => null);
  if (result && (result.status === 200 || result.status === 409 || result.status === 404)) {
    if (result.status !== 200) showNotice(result.data.error || 'Diese Anfrage ist nicht mehr offen.');
    removeCard(request.id);
    refresh();
    return;
  }
  card.querySelectorAll('button').forEach((button) => { button.disabled = false; });
  const message = card.querySelector('.message') || card.appendChild(element('div', 'message'));
  message.textContent = (result && result.data.error) || 'Die Entscheidung kam nicht an. Bitte noch einmal.';
}

function reasonForm(card, request) {
  const form = element('div', 'reason');
  const field = element('textarea');
  field.placeholder = 'Begründung für Claude';
  field.maxLength = 2000;
  const send = element('button', 'deny-with-reason', 'Mit Begründung ablehnen');
  send.type = 'button';
  send.addEventListener('click', () => decide(card, request, false, field.value));
  form.append(field, send);
  return form;
}

function actionButton(className, text, onClick) {
  const button = element('button', className, text);
  button.type = 'button';
  button.addEventListener('click', onClick);
  return button;
}

function actions(card, request) {
  const row = element('div', 'actions');
  const isStop = request.eventType === 'Stop';
  const approve = actionButton('approve', isStop ? 'Stop' : 'Genehmigen', () => {
    // A critical request needs a second tap on the same button.
    if (request.riskLevel === 'critical' && !approve.classList.contains('confirming')) {
      approve.classList.add('confirming');
      approve.textContent = 'Kritisch – wirklich genehmigen?';
      return;
    }
    decide(card, request, true);
  });
  const deny = actionButton('deny', isStop ? 'Weiter' : 'Ablehnen', () => decide(card, request, false));
  const withReason = actionButton('deny-reason', 'Ablehnen mit Begründung …', () => {
    withReason.remove();
    const form = reasonForm(card, request);
    row.after(form);
    form.querySelector('textarea').focus();
  });
  row.append(deny, withReason, approve);
  return row;
}

function newCard(request) {
  const card = element('article', `card risk-${request.riskLevel}`);
  card.dataset.id = request.id;
  const summary = element('div', `summary${request.toolName === 'Bash' ? ' mono' : ''}`, request.summary);
  card.append(cardHead(request), summary, metaLine(request));
  const hint = approveHint(request);
  if (hint) card.append(element('div', 'hint', hint));
  card.append(actions(card, request));
  return card;
}

function removeCard(id) {
  const card = cards.get(id);
  if (card) card.remove();
  cards.delete(id);
}

// Cards stay in place between polls, so a reason being typed is kept.
function renderPending(pending) {
  const list = document.getElementById('pending');
  const open = new Set(pending.map((request) => request.id));
  [...cards.keys()].filter((id) => !open.has(id)).forEach(removeCard);
  pending.forEach((request, index) => {
    let card = cards.get(request.id);
    if (!card) {
      card = newCard(request);
      cards.set(request.id, card);
    } else {
      card.querySelector('.meta').replaceWith(metaLine(request));
    }
    if (list.children[index] !== card) list.insertBefore(card, list.children[index] || null);
  });
  document.getElementById('empty').hidden = pending.length > 0;
}

function recentEntry(request) {
  const entry = element('li');
  const status = element('span', `status-${request.status}`, statusLabels[request.status] || request.status);
  const head = element('div');
  head.append(status);
  const by = request.respondedBy ? ` · ${request.respondedBy}` : '';
  head.append(document.createTextNode(`${by} · ${toolLabels[request.toolName] || request.toolName}`));
  entry.append(head, element('div', 'line', request.summary));
  if (request.denyReason) entry.append(element('div', 'line', `„${request.denyReason}“`));
  return entry;
}

function renderRecent(recent) {
  const list = document.getElementById('recent');
  list.replaceChildren(...recent.map(recentEntry));
  document.getElementById('recent-section').hidden = recent.length === 0;
}

async function refresh() {
  if (!token || document.hidden) return;
  const result = await callApi('GET', '/api/requests').catch(() => null);
  if (!result || result.status !== 200) {
    if (!result) showNotice('Keine Verbindung zum Server.');
    return;
  }
  clockOffset = Date.parse(result.data.now) - Date.now();
  document.getElementById('device').textContent = result.data.device;
  renderPending(result.data.pending);
  renderRecent(result.data.recent);
  document.body.dataset.loaded = 'true';
}

function start() {
  token = takeToken();
  if (!token) {
    showNotice('Dieses Gerät ist nicht gekoppelt. Öffne den Link von „quillnest-web device add“.');
    return;
  }
  refresh();
  pollTimer = window.setInterval(refresh, pollMilliseconds);
  document.addEventListener('visibilitychange', refresh);
}

start();
