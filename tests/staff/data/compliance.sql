-- Compliance checklists for the staff tests. Venue 1 (UTC+10) has questions on pages 1 to 3
-- and three submissions (one a non-operational day, one never submitted); venue 2 (UTC+9.5)
-- one submission; venue 3 (UTC+0) none; venue 4 (UTC+0) submissions around a date range.
INSERT INTO Venue (venueDbId, name, country, gmtOffsetHours) VALUES
 (1, 'Penrith', 'Australia', 10), (2, 'Adelaide', 'Australia', 9.5),
 (3, 'Workshop', 'Test', 0), (4, 'Rangeview', 'Australia', 0);

INSERT INTO ComplianceQuestion (complianceQuestionDbId, questionText, responseFormat, pageNumber) VALUES
 (1, 'Front door unlocked?', 'YES_NO', 1),
 (2, 'Safety', 'LABEL', 2),
 (3, 'Fire exits clear?', 'YES_NO', 2),
 (4, 'Blowers on', 'CHECK', 2),
 (5, 'Number of staff', 'NUMBER_x_20', 2),
 (6, 'First aid notes', 'TEXT', 2),
 (7, 'Toilets clean?', 'CHECK', 3),
 (8, 'Odd one', 'WEIRD', 2),
 (9, 'Notes <b>bold</b>', 'TEXT', 3);

INSERT INTO VenueComplianceQuestion (venueDbId, complianceQuestionDbId, sortOrder, enabled) VALUES
 (1, 1, 1, 1), (1, 2, 1, 1), (1, 3, 2, 1), (1, 4, 3, 1), (1, 5, 4, 1), (1, 6, 5, 1),
 (1, 8, 6, 1), (1, 7, 1, 1), (1, 9, 2, 1),
 (2, 3, 1, 1);

INSERT INTO ComplianceSubmission (complianceSubmissionDbId, venueDbId, managerOnDuty,
  tarnConsoleStateAtSubmission, operationStartDateTimeUTC, operationEndDateTimeUTC,
  additionalComments, updatedDateTimeUTC, submittedDateTimeUTC) VALUES
 (1, 1, 'Mia <Manager>', 'Completed', '2026-03-09 23:07:00', '2026-03-10 08:00:00',
  '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN"><html><body><p>All <b>good</b></p></body></html>',
  '2026-03-09 21:00:00', '2026-03-09 21:05:00'),
 (2, 1, 'Nobody', '', NULL, NULL, '', '2026-03-08 02:00:00', '2026-03-08 02:00:00'),
 (3, 2, 'Adelaide Al', 'SignedAsNotUsed', '2026-03-09 00:00:00', '2026-03-09 08:30:00', 'plain words',
  '2026-03-09 03:00:00', '2026-03-09 03:00:00'),
 (4, 1, 'Draft Dan', 'Pre-use', NULL, NULL, NULL, '2026-03-07 01:00:00', NULL),
 (11, 4, 'Range start', '', NULL, NULL, NULL, '2026-02-10 00:00:00', '2026-02-10 00:00:00'),
 (12, 4, 'Range end', '', NULL, NULL, NULL, '2026-02-12 23:59:59', '2026-02-12 23:59:59'),
 (13, 4, 'After range', '', NULL, NULL, NULL, '2026-02-13 00:00:00', '2026-02-13 00:00:00'),
 (14, 4, 'Before range', '', NULL, NULL, NULL, '2026-02-09 23:59:59', '2026-02-09 23:59:59');

INSERT INTO ComplianceSubmissionResponse (venueDbId, complianceSubmissionDbId,
  complianceQuestionDbId, response, responseComments) VALUES
 (1, 1, 1, 'Yes', ''), (1, 1, 2, '', ''), (1, 1, 3, 'No', 'blocked'), (1, 1, 4, 'CHECKED', ''),
 (1, 1, 5, '7', ''), (1, 1, 6, '', 'kit restocked'), (1, 1, 8, '', ''),
 (1, 1, 7, 'CHECKED', ''), (1, 1, 9, '', 'fine'),
 (2, 3, 3, 'Yes', '');
